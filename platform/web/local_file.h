#pragma once

#include "platform/web/transfer.h"

namespace Web::Detail {

// Reads a whole local file as a request's response, updating the transfer's progress. Any thread;
// blocks until the file is read.
Response ReadLocalFile(std::string const& path, Transfer& transfer);

}
