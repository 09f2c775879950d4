#pragma once

#include <netinet/in.h>

namespace TestSupport {

// A TCP socket bound to a free port of 127.0.0.1, that port's address in `address`; -1 when none
// could be bound. The caller closes it.
int BindLoopbackSocket(sockaddr_in& address);

}
