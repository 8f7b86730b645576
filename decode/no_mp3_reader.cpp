// A build without libmpg123: MP3 is read by libsndfile, where it is there.
#include "decode/mp3_reader.hpp"

namespace plor::decode {

OpenedMp3 openMp3(ByteSource&) { return {}; }

}  // namespace plor::decode
