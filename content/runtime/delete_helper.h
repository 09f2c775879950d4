#pragma once

#include <string>

namespace Tolva {

class DeleteHelper {
public:
    // Deletes every entry directly inside `srcPath` (directories with everything in them); the
    // directory itself stays. A failure is logged with its full text and thrown again as
    // std::filesystem::filesystem_error; entries deleted before it stay deleted. Main thread.
    static void DeleteDir(std::string const& srcPath);
};

}
