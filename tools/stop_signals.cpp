/*
 * Polled signal handling: the handler only stores the signal's number in a file-wide flag, which
 * the constructor clears before installing the handler and received() reads whenever the caller
 * asks.
 */
#include "tools/stop_signals.h"

namespace Tools {

namespace {

volatile std::sig_atomic_t s_received = 0;

void OnStopSignal(int signal)
{
    s_received = signal;
}

}

StopSignals::StopSignals()
{
    s_received = 0;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &_previousInt);
    sigaction(SIGTERM, &action, &_previousTerm);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &_previousInt, nullptr);
    sigaction(SIGTERM, &_previousTerm, nullptr);
}

int StopSignals::received() const
{
    return s_received;
}

}
