#include "platform/interp/assembly.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>
#include <mono/utils/mono-error.h>
#include <mono/utils/mono-publib.h>

#include <memory>
#include <mutex>
#include <unordered_map>

// Exported by Mono but not declared in its public headers: mono_class_get without the abort.
extern "C" MonoClass* mono_class_get_checked(MonoImage* image, uint32_t typeToken, MonoError* error);

namespace Interp {

namespace {

// Images are shared by every domain; their type lists are computed once.
struct ImageTypes {
    std::vector<Type> types;
};

ImageTypes const& TypesOf(MonoImage* image)
{
    static std::mutex mutex;
    static std::unordered_map<MonoImage*, std::unique_ptr<ImageTypes>> cache;
    std::lock_guard lock(mutex);
    auto& entry = cache[image];
    if (!entry) {
        entry = std::make_unique<ImageTypes>();
        int rows = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
        // Row 1 is the <Module> pseudo type.
        for (int row = 2; row <= rows; row++) {
            // A type that does not load (its base type cannot be resolved, ...) is left out;
            // mono_class_get would abort the process on it.
            MonoError error;
            mono_error_init(&error);
            MonoClass* klass = mono_class_get_checked(image, MONO_TOKEN_TYPE_DEF | uint32_t(row), &error);
            mono_error_cleanup(&error);
            if (!klass)
                continue;
            Type type(klass);
            entry->types.push_back(type);
        }
    }
    return *entry;
}

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Names looked up, per image, with what they found (none too: a type is searched in every binding
// assembly before the hot one): a scene binds the same few classes for thousands of records, and a
// lookup through Mono builds its namespace and name strings every time. A scene may ask for any
// names, so an image keeps at most kMaxNames of them.
struct FoundTypes {
    std::mutex mutex;
    std::unordered_map<MonoImage*, std::unordered_map<std::string, Type, NameHash, std::equal_to<>>> byImage;
};

constexpr size_t kMaxNames = 8192;

FoundTypes& Found()
{
    static FoundTypes found;
    return found;
}

}

MonoImage* Assembly::Image() const
{
    return _assembly ? mono_assembly_get_image(_assembly) : nullptr;
}

std::string Assembly::Name() const
{
    if (!_assembly)
        return {};
    return mono_assembly_name_get_name(mono_assembly_get_name(_assembly));
}

std::string Assembly::FullName() const
{
    if (!_assembly)
        return {};
    char* text = mono_stringify_assembly_name(mono_assembly_get_name(_assembly));
    std::string name = text ? text : "";
    // Mono allocated the text for the caller, so it is copied first and then released with Mono's
    // own function.
    mono_free(text);
    return name;
}

std::vector<Type> const& Assembly::Types() const
{
    // A static empty list, so the returned reference stays valid when there is no assembly.
    static std::vector<Type> const none;
    return _assembly ? TypesOf(Image()).types : none;
}

Type Assembly::FindType(std::string_view fullName) const
{
    if (!_assembly)
        return {};
    MonoImage* image = Image();
    {
        auto& cache = Found();
        std::lock_guard lock(cache.mutex);
        auto names = cache.byImage.find(image);
        if (names != cache.byImage.end()) {
            auto it = names->second.find(fullName);
            if (it != names->second.end())
                return it->second;
        }
    }
    // By name, not by listing the image: listing makes a class of every type, which costs a hot
    // image of a thousand types milliseconds at its first boot.
    std::string name(fullName);
    size_t plus = name.find('+');
    std::string outer = plus == std::string::npos ? name : name.substr(0, plus);
    size_t dot = outer.rfind('.');
    std::string ns = dot == std::string::npos ? "" : outer.substr(0, dot);
    std::string simple = dot == std::string::npos ? outer : outer.substr(dot + 1);
    MonoClass* klass = mono_class_from_name(image, ns.c_str(), simple.c_str());
    while (klass && plus != std::string::npos) {
        size_t next = name.find('+', plus + 1);
        std::string nested = name.substr(plus + 1, next == std::string::npos ? std::string::npos : next - plus - 1);
        MonoClass* found = nullptr;
        void* iter = nullptr;
        while (MonoClass* candidate = mono_class_get_nested_types(klass, &iter)) {
            if (nested == mono_class_get_name(candidate)) {
                found = candidate;
                break;
            }
        }
        klass = found;
        plus = next;
    }
    {
        auto& cache = Found();
        std::lock_guard lock(cache.mutex);
        auto& names = cache.byImage[image];
        if (names.size() < kMaxNames)
            names.emplace(name, Type(klass));
    }
    return Type(klass);
}

}
