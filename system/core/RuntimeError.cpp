/*
 * Each raise function throws the same exception type with its own number, so one handler can catch
 * them all.
 */
#include "system/core/RuntimeError.h"

namespace velmora {

void raiseOverflow() {
    throw RuntimeError(ErrOverflow, "Overflow: a number is too large for its integer type.");
}

void raiseDivisionByZero() {
    throw RuntimeError(ErrDivisionByZero, "Division by zero.");
}

void raiseInvalidCall() {
    throw RuntimeError(ErrInvalidCall, "Invalid procedure call or argument.");
}

} // namespace velmora
