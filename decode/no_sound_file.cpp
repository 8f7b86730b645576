// A build without libsndfile: audio is read by plor's own reader of WAV
// alone (wave_reader.cpp), and other formats are refused.
#include "decode/sound_file.hpp"

namespace plor::decode {

bool audioLibraryBuilt() { return false; }

OpenedSound openSoundFile(ByteSource&) {
    OpenedSound opened;
    opened.problem = InputProblem::AudioNotBuilt;
    return opened;
}

}  // namespace plor::decode
