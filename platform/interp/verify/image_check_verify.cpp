/*
 * Has the Mono runtime judge an opened image: first the kinds of its base types and interfaces,
 * then the code of the methods that have a body. VerifyCode drives both steps and returns a
 * managed error at the first failure. Whether the module declares unverifiable code decides which
 * verifier findings count. Classes and methods are loaded along the way, so assemblies the image
 * refers to may be loaded too.
 */
#include "platform/interp/verify/image_check.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/utils/mono-error.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/tokentype.h>
#include <string_view>

// <mono/metadata/verify.h> needs glib.h, which Mono's headers do not ship; its few declarations
// (the list is eglib's GSList).
extern "C" {
// Has to match the layout of GSList, data first and next second, because Mono allocates the nodes
// and this code only walks them.
struct VerifyList {
    void* data;
    VerifyList* next;
};
struct MonoVerifyInfo {
    char* message;
    int status;
};
VerifyList* mono_method_verify(MonoMethod* method, int level);
// Exported by Mono but not declared in its public headers: mono_class_get without the abort.
MonoClass* mono_class_get_checked(MonoImage* image, uint32_t typeToken, MonoError* error);
void mono_free_verify_list(VerifyList* list);
}

namespace {

// Serves both as a bit of the level passed to mono_method_verify and as a status compared with its
// findings.
constexpr int kVerifyError = 1;
constexpr int kVerifyNotVerifiable = 8;
constexpr int kVerifyFailFast = 16;

// True when the module carries System.Security.UnverifiableCodeAttribute, which C# compilers add
// for code built with unsafe blocks. Without it the compiler promised verifiable code.
bool DeclaresUnverifiableCode(MonoImage* image)
{
    MonoTableInfo const* attributes = mono_image_get_table_info(image, MONO_TABLE_CUSTOMATTRIBUTE);
    MonoTableInfo const* members = mono_image_get_table_info(image, MONO_TABLE_MEMBERREF);
    MonoTableInfo const* references = mono_image_get_table_info(image, MONO_TABLE_TYPEREF);
    int rows = mono_table_info_get_rows(attributes);
    for (int row = 0; row < rows; row++) {
        uint32_t cols[MONO_CUSTOM_ATTR_SIZE];
        mono_metadata_decode_row(attributes, row, cols, MONO_CUSTOM_ATTR_SIZE);
        // The parent has to be Module row 1; with 5 tag bits and tag 7 that is 0x27. A constructor
        // named through MethodDef is passed over, since its attribute type is defined in the
        // module itself.
        if (cols[MONO_CUSTOM_ATTR_PARENT] != ((1u << MONO_CUSTOM_ATTR_BITS) | MONO_CUSTOM_ATTR_MODULE)
            || (cols[MONO_CUSTOM_ATTR_TYPE] & MONO_CUSTOM_ATTR_TYPE_MASK) != MONO_CUSTOM_ATTR_TYPE_MEMBERREF)
            continue;
        uint32_t member = cols[MONO_CUSTOM_ATTR_TYPE] >> MONO_CUSTOM_ATTR_TYPE_BITS;
        uint32_t memberCols[MONO_MEMBERREF_SIZE];
        // Coded values count rows from 1, mono_metadata_decode_row from 0. The row must not be 0,
        // which CheckTables refuses in this column.
        mono_metadata_decode_row(members, int(member) - 1, memberCols, MONO_MEMBERREF_SIZE);
        uint32_t parent = memberCols[MONO_MEMBERREF_CLASS];
        if ((parent & MONO_MEMBERREF_PARENT_MASK) != MONO_MEMBERREF_PARENT_TYPEREF)
            continue;
        uint32_t typeCols[MONO_TYPEREF_SIZE];
        mono_metadata_decode_row(references, int(parent >> MONO_MEMBERREF_PARENT_BITS) - 1, typeCols, MONO_TYPEREF_SIZE);
        if (std::string_view(mono_metadata_string_heap(image, typeCols[MONO_TYPEREF_NAME])) == "UnverifiableCodeAttribute"
            && std::string_view(mono_metadata_string_heap(image, typeCols[MONO_TYPEREF_NAMESPACE])) == "System.Security")
            return true;
    }
    return false;
}

}

namespace Interp::Internal {

namespace {

// The class a TypeDefOrRef names (types of other assemblies loaded), or null when it does not load.
MonoClass* ClassOf(MonoImage* image, uint32_t coded)
{
    // Indexed by tag, in the order of kTypeDefOrRef: a coded value of 0x0A is tag 2 and row 2, so
    // TypeSpec row 2.
    static constexpr uint32_t kTables[] = { MONO_TOKEN_TYPE_DEF, MONO_TOKEN_TYPE_REF, MONO_TOKEN_TYPE_SPEC };
    uint32_t tag = coded & MONO_TYPEDEFORREF_MASK;
    uint32_t row = coded >> MONO_TYPEDEFORREF_BITS;
    // Two bits can also hold 3, which names no table and would index past kTables.
    if (tag > 2 || row == 0)
        return nullptr;
    MonoError error;
    mono_error_init(&error);
    MonoClass* klass = mono_class_get_checked(image, kTables[tag] | row, &error);
    // The details of a failed load are dropped here; CheckTypeKinds passes over a null class
    // without a verdict.
    mono_error_cleanup(&error);
    return klass;
}

Error BadKind(std::string what)
{
    return Error::Managed("System.BadImageFormatException", "invalid assembly image: " + what);
}

// Base types and interfaces of other assemblies are known only once those load: a class cannot
// derive from an interface or a sealed type, and implements interfaces only. Mono assumes so when
// it lays out the class.
Result<void> CheckTypeKinds(MonoImage* image)
{
    MonoTableInfo const* types = mono_image_get_table_info(image, MONO_TABLE_TYPEDEF);
    // The first TypeDef row is the module's own pseudo-class for global members, so the loop
    // starts at the second. Rows count from 0 here, and the message adds 1.
    for (int row = 1; row < mono_table_info_get_rows(types); row++) {
        uint32_t cols[MONO_TYPEDEF_SIZE];
        mono_metadata_decode_row(types, row, cols, MONO_TYPEDEF_SIZE);
        if (cols[MONO_TYPEDEF_EXTENDS] == 0)
            continue;
        MonoClass* parent = ClassOf(image, cols[MONO_TYPEDEF_EXTENDS]);
        if (parent && (mono_class_get_flags(parent) & (MONO_TYPE_ATTR_INTERFACE | MONO_TYPE_ATTR_SEALED)))
            return BadKind("type " + std::to_string(row + 1) + " derives from an interface or a sealed type");
    }
    MonoTableInfo const* implementations = mono_image_get_table_info(image, MONO_TABLE_INTERFACEIMPL);
    for (int row = 0; row < mono_table_info_get_rows(implementations); row++) {
        uint32_t cols[MONO_INTERFACEIMPL_SIZE];
        mono_metadata_decode_row(implementations, row, cols, MONO_INTERFACEIMPL_SIZE);
        MonoClass* implemented = ClassOf(image, cols[MONO_INTERFACEIMPL_INTERFACE]);
        if (implemented && !(mono_class_get_flags(implemented) & MONO_TYPE_ATTR_INTERFACE))
            return BadKind("a class implemented as an interface in row " + std::to_string(row + 1));
    }
    return {};
}

}

Result<void> VerifyCode(MonoImage* image)
{
    TRY(CheckTypeKinds(image));
    // With the attribute, refused equals kVerifyError, so only hard errors count. Without it,
    // findings of status 8 are refused as well.
    int refused = DeclaresUnverifiableCode(image) ? kVerifyError : kVerifyNotVerifiable;
    int rows = mono_image_get_table_rows(image, MONO_TABLE_METHOD);
    for (int row = 1; row <= rows; row++) {
        MonoMethod* method = mono_get_method(image, MONO_TOKEN_METHOD_DEF | uint32_t(row), nullptr);
        if (!method)
            return Error::Managed("System.BadImageFormatException", "invalid assembly image: method " + std::to_string(row) + " does not load");
        uint32_t implementation = 0;
        uint32_t flags = mono_method_get_flags(method, &implementation);
        // Abstract, platform invoke, internal call and runtime-provided methods have no IL body to
        // verify.
        if ((flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL))
            || (implementation & (MONO_METHOD_IMPL_ATTR_INTERNAL_CALL | MONO_METHOD_IMPL_ATTR_RUNTIME)))
            continue;
        VerifyList* problems = mono_method_verify(method, kVerifyError | kVerifyFailFast);
        std::string invalid;
        for (VerifyList* item = problems; item; item = item->next) {
            auto const* info = static_cast<MonoVerifyInfo const*>(item->data);
            if ((info->status == kVerifyError || info->status == refused) && invalid.empty())
                invalid = info->message ? info->message : "invalid code";
        }
        // invalid holds its own copy of the text, so the list can be freed before the error is
        // built.
        mono_free_verify_list(problems);
        if (!invalid.empty())
            return Error::Managed("System.InvalidProgramException", "invalid code in " + std::string(mono_method_get_name(method)) + ": " + invalid);
    }
    return {};
}

}
