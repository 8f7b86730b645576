// The kinds of copies, by name and by first bytes.
#include "app/copy_kind.hpp"

#include "record/audio_format.hpp"

namespace plor {

CopyKind copyKindOf(std::string_view name, std::string_view head) {
    // The extensions of the recording's formats, as --record names them.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && name.find_first_of("/\\", dot) == std::string_view::npos &&
        record::parseAudioFormat(name.substr(dot + 1)))
        return CopyKind::Recording;
    const decode::Bytes bytes(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    switch (decode::sniffInput(bytes)) {
        case decode::InputKind::Audio: return CopyKind::Recording;
        case decode::InputKind::KeyLog: return CopyKind::KeyLog;
        case decode::InputKind::Text: break;
    }
    return CopyKind::Written;
}

}  // namespace plor
