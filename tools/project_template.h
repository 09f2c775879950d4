#pragma once

#include <span>
#include <string_view>

namespace Tools {

// One file of the project that `velmor new` writes.
struct ProjectTemplateFile {
    std::string_view path; // relative to the project folder, "/"-separated
    std::string_view bytes;
};

// The files of a new project (tools/project_template/, built into the executable), sorted by path.
// Valid for the whole run.
std::span<ProjectTemplateFile const> ProjectTemplateFiles();

}
