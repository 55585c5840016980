// The descriptors a message box needs, set aside: the box's window takes its
// picture buffer from the X server as a descriptor, and its icon and fonts
// are files. At the descriptor limit the X library waits for ever for a
// descriptor the system would not give, with the box drawn black.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "system_limits.h"

namespace kelvoria::system_limits {

namespace {

// What the panel uses with both windows up and the sound playing is about
// twenty; with room for what Qt opens for a moment, and the box's.
constexpr int kStartDescriptors = 48;
constexpr int kBoxDescriptors = 8;
std::array<int, kBoxDescriptors> g_aside{};
bool g_set_aside = false;

}  // namespace

bool SetAsideForBox(std::string& why) {
    // All that the panel may need at once, asked for now: Qt's plugins, the
    // fonts, the windows' buffers, the port and its lock, the sound.
    std::array<int, kStartDescriptors> asked{};
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int made = 0;
    int error = errno;
    if (null >= 0) {
        asked[0] = null;
        made = 1;
        while (made < kStartDescriptors) {
            const int fd = ::fcntl(null, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                error = errno;
                break;
            }
            asked[std::size_t(made++)] = fd;
        }
    }
    // The box's kept aside, the others given back.
    for (int i = made < kStartDescriptors ? 0 : kBoxDescriptors; i < made; ++i) {
        ::close(asked[std::size_t(i)]);
    }
    if (made < kStartDescriptors) {
        why = "only " + std::to_string(made) + " more files may be open, of the " +
              std::to_string(kStartDescriptors) + " it needs: " + std::strerror(error) +
              " (see ulimit -n)";
        return false;
    }
    std::copy_n(asked.begin(), kBoxDescriptors, g_aside.begin());
    g_set_aside = true;
    return true;
}

bool ReleaseForBox() {
    if (!g_set_aside) {
        return false;
    }
    g_set_aside = false;
    for (const int fd : g_aside) {
        ::close(fd);
    }
    return true;
}

}  // namespace kelvoria::system_limits
