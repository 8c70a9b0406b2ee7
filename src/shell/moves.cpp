/*
 * Chains the key read and the key check into one future, and judges token expiry by the services'
 * clock. Both work on the functions the caller passes in.
 */
#include "shell/moves.h"

#include "utils/token_expiry.h"

#include <stdexcept>

namespace plovar {

QFuture<KeyCheckResult> checkSecurityKey(const ShellServices &services, const MainScreenArgs &args,
                                         QObject *context) {
    const auto verify = services.verifyEncKey;
    const AuthDataPtr authData = args.authData;
    return services.getSecureKeyPlain(args.secureKeyObject, args.webId)
        .then(context,
              [verify, authData](const QString &plainKey) {
                  // Tested after the key read has succeeded; the throw fails the returned future
                  // instead of reaching the caller.
                  if (!authData)
                      throw std::runtime_error("Not signed in.");
                  return verify(plainKey, *authData).then([plainKey](bool valid) {
                      return KeyCheckResult{plainKey, valid};
                  });
              })
        .unwrap();
}

bool accessTokenExpired(const ShellServices &services, const AuthDataPtr &authData) {
    return !authData || isTokenExpired(authData->accessToken, services.now());
}

} // namespace plovar
