#include "pod_crypto/pod_crypto.h"
