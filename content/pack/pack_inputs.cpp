/*
 * Turns the key sources and build time choices of a pack run into the plain strings that
 * PackInputs carries. ReadSecrets calls ReadSecret for the keys a pack file names, and
 * ResolveBuildTime takes the first build time on offer, then checks or formats it. Failures come
 * back as error results that name the source at fault.
 */
#include "content/pack/pack_inputs.h"

#include "content/pack/source_path.h"
#include "platform/core/regular_file.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace Tolva::Pack {

namespace {

// gmtime_r fills the caller's struct instead of shared storage and ignores the local time zone.
// 86400 becomes "1970-01-02 00:00:00".
std::string FormatUtc(int64_t seconds)
{
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

Velmor::Result<std::string> CheckBuildTime(std::string text, std::string_view where)
{
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // count as control characters.
    for (char c : text) {
        if (c == '|' || static_cast<unsigned char>(c) < 0x20)
            return Velmor::Error { std::string(where) + ": a build time may not contain \"|\" or control characters" };
    }
    return text;
}

}

Velmor::Result<std::string> ReadSecret(KeySource const& source, std::filesystem::path const& sourceDir, std::string_view what, FinalLineBreak lineBreak)
{
    std::string secret;
    std::string origin;
    if (source.kind == KeySource::Kind::Env) {
        origin = "environment variable " + source.value;
        char const* value = std::getenv(source.value.c_str());
        if (!value)
            return Velmor::Error { std::string(what) + ": " + origin + " is not set" };
        secret = value;
    } else if (source.kind == KeySource::Kind::File) {
        origin = "key file " + source.value;
        auto bytes = source.relativeToSource ? ReadSourceFile(sourceDir, source.value, what, Velmor::kKeyFileMaxBytes)
                                             : Velmor::ReadRegularFile(source.value, Velmor::kKeyFileMaxBytes);
        // ReadSourceFile was given `what`, so its error goes out unchanged; ReadRegularFile was
        // not, so the label is added below.
        if (!bytes && source.relativeToSource)
            return bytes.GetError();
        if (!bytes)
            return Velmor::Error { std::string(what) + ": " + bytes.GetError().message };
        secret.assign(bytes->begin(), bytes->end());
        // At most one break goes: "abc\n\n" becomes "abc\n". Environment values do not pass
        // through here and keep theirs.
        if (lineBreak == FinalLineBreak::Drop) {
            if (secret.ends_with("\r\n"))
                secret.resize(secret.size() - 2);
            else if (secret.ends_with('\n'))
                secret.pop_back();
        }
    } else {
        return Velmor::Error { std::string(what) + ": no key given" };
    }
    // Tested after the line break is dropped, so a text key file holding nothing but "\n" is
    // refused too.
    if (secret.empty())
        return Velmor::Error { std::string(what) + ": " + origin + " is empty" };
    return secret;
}

Velmor::Result<PackSecrets> ReadSecrets(PackFile const& pack, std::filesystem::path const& sourceDir)
{
    PackSecrets secrets;
    // An unset source succeeds and leaves its optional empty; BuildPackage later compares that
    // with IsSet. A TRY in here leaves just the lambda, so the calls below need their own.
    auto read = [&](KeySource const& source, std::string_view what, std::optional<std::string>& into, FinalLineBreak lineBreak = FinalLineBreak::Drop) -> Velmor::Result<void> {
        if (!source.IsSet())
            return {};
        auto secret = TRY(ReadSecret(source, sourceDir, what, lineBreak));
        into = std::move(secret);
        return {};
    };
    TRY(read(pack.xorKey, "bundle XOR key", secrets.xorKey));
    if (pack.hotAssembly) {
        TRY(read(pack.hotAssembly->aesKey, "hot assembly AES key", secrets.aesKey));
        TRY(read(pack.hotAssembly->signingKey, "signing key", secrets.signingKeyPem, FinalLineBreak::Keep));
    }
    return secrets;
}

Velmor::Result<std::string> ResolveBuildTime(std::optional<std::string> const& option, std::optional<std::string> const& packFile, char const* sourceDateEpoch)
{
    if (option)
        return CheckBuildTime(*option, "--build-time");
    if (packFile)
        return CheckBuildTime(*packFile, "buildTime");
    if (sourceDateEpoch && *sourceDateEpoch) {
        std::string_view text(sourceDateEpoch);
        int64_t seconds = 0;
        // from_chars skips no spaces and stops at the first character that does not fit, so "12x"
        // fails the `end` test. A number too large for int64_t sets `error`, and "-5" parses but
        // fails the sign test.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (error != std::errc() || end != text.data() + text.size() || seconds < 0)
            return Velmor::Error { "SOURCE_DATE_EPOCH \"" + std::string(text) + "\" is not a number of seconds" };
        return FormatUtc(seconds);
    }
    auto now = std::chrono::system_clock::now();
    return FormatUtc(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

}
