#pragma once

#include "models/common/pod_error.h"

namespace models {

// The answer was larger than the request's cap and was not read.
class AnswerTooLarge : public TransportError {
public:
    using TransportError::TransportError;
    void raise() const override { throw *this; }
    AnswerTooLarge *clone() const override { return new AnswerTooLarge(*this); }
};

} // namespace models
