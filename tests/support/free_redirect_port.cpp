// Compiled into every test executable that logs in: before main() runs, the
// process chooses a redirect port of its own, so tests that log in can run side
// by side. The port lies below the range the kernel hands out to outgoing
// connections, so a client socket of another test never stands on it; it
// follows the process id, so processes that run at the same time start their
// search apart.
#include <solid_oidc/authenticator.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int firstPort = 20000;
constexpr int portCount = 12000; // up to 31999

bool canListenOn(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return false;
    const int on = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                      ::listen(probe, 1) == 0;
    ::close(probe);
    return free;
}

const bool portChosen = [] {
    const int start = static_cast<int>(::getpid() % portCount);
    for (int step = 0; step < portCount; ++step) {
        const int port = firstPort + (start + step * 7) % portCount;
        if (canListenOn(port)) {
            solid_oidc::setRedirectPort(port);
            return true;
        }
    }
    std::fprintf(stderr, "no free loopback port for the login's redirect; using the app's\n");
    return false;
}();

} // namespace
