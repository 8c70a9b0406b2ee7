// The login record holds the key library's secure byte type; until that
// library defines it, these weak stand-ins let the shell tests build. The
// library's own definitions replace them once it has them.
#include <pod_crypto/pod_crypto.h>

namespace pod_crypto {

[[gnu::weak]] SecureBytes::~SecureBytes() {
    m_bytes.fill('\0');
}

} // namespace pod_crypto
