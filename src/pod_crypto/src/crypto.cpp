#include "pod_crypto/crypto.h"
