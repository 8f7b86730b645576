// A build without libsndfile: audio is read by plor's own reader of PCM
// WAV alone (decode_input.cpp), and other formats are refused.
#include "decode/sound_file.hpp"

namespace plor::decode {

bool audioLibraryBuilt() { return false; }

DecodeInput readSoundFile(Bytes bytes) { return readWave(bytes); }

}  // namespace plor::decode
