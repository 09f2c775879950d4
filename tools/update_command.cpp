// velmor update: the update check and download of content packages, without a game.

#include "tools/commands.h"
#include "tools/printable_log_handler.h"
#include "tools/printable_text.h"

#include "content/runtime/asset_component.h"
#include "content/runtime/asset_component_config.h"
#include "content/format/bundle_file_name.h"
#include "content/update/content_signature.h"
#include "content/update/update_bundle_data_info.h"
#include "platform/engine/log/debug.h"
#include "platform/engine/runtime.h"
#include "platform/engine/lifecycle/time.h"
#include "platform/core/regular_file.h"
#include "platform/tasks/main_thread.h"
#include "platform/web/web_request.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Tools {

namespace {

struct UpdateOptions {
    std::string server;
    std::string data;
    std::string shipped;
    std::vector<std::string> packages;
    bool checkCrc = false;
    std::vector<std::string> publicKeys; // PACKAGE=FILE
    bool allowDowngrade = false;
};

// Divides by 1024 until the value drops below it or the units run out, so 1536 gives "1.5 KiB" and
// 1023 stays "1023 B". Anything past 1024 TiB is still shown in TiB, because index 4 is the last
// entry of kUnits.
std::string FormatBytes(double bytes)
{
    static char const* const kUnits[] = { "B", "KiB", "MiB", "GiB", "TiB" };
    int unit = 0;
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
    return text;
}

std::string_view TypeName(Tolva::PackageType type)
{
    switch (type) {
    case Tolva::PackageType::Normal:
        return "Normal";
    case Tolva::PackageType::Encrypt:
        return "Encrypt";
    case Tolva::PackageType::Origin:
        return "Origin";
    }
    // Reached only by a value outside the enumerators handled above.
    return "?";
}

// Shows the smoothed progress and the speed: a bar redrawn in place on a terminal, a line per
// tenth of the way otherwise.
class ProgressView {
public:
    explicit ProgressView(bool terminal)
        : _terminal(terminal)
    {
    }

    void Progress(float percent)
    {
        // Converting NaN or infinity to int is undefined, so such a value is dropped and the last
        // drawing stays.
        if (!std::isfinite(percent))
            return;
        _percent = percent;
        if (_terminal) {
            auto now = std::chrono::steady_clock::now();
            // Limits the bar to about ten redraws a second. A value of 100 or more skips the
            // limit, so the full bar is drawn even right after another redraw.
            if (now - _lastDraw < std::chrono::milliseconds(100) && percent < 100)
                return;
            _lastDraw = now;
            constexpr int kWidth = 40;
            // Rounds to the nearest cell: 50 percent gives 20 of 40, and 99 percent (39.6) already
            // fills all 40. The clamp keeps both string lengths from going negative, which as
            // size_t would become huge.
            int filled = std::clamp(int(percent / 100 * kWidth + 0.5f), 0, kWidth);
            // The carriage return goes back to the start of the line without ending it, and the
            // trailing spaces cover what a slightly longer earlier text left behind. With no
            // newline to push the text out, the flush below is needed.
            std::printf("\r[%s%s] %5.1f%%  %s/s   ", std::string(size_t(filled), '#').c_str(), std::string(size_t(kWidth - filled), '.').c_str(),
                double(percent), FormatBytes(_speed).c_str());
            std::fflush(stdout);
            _drawn = true;
            return;
        }
        // Truncates, so 39.9 percent counts as tenth 3. A jump from 5 to 47 percent prints the
        // single line for 40, and progress that falls back prints nothing. Since _lastTenth starts
        // at 0, there is no line for 0 percent.
        int tenth = std::clamp(int(percent / 10), 0, 10);
        if (tenth > _lastTenth) {
            _lastTenth = tenth;
            std::printf("progress %3d%%  %s/s\n", tenth * 10, FormatBytes(_speed).c_str());
            std::fflush(stdout);
        }
    }
    // Only stored: the new speed shows up with the next progress drawing.
    void Speed(int32_t bytesPerSecond) { _speed = bytesPerSecond; }
    void End()
    {
        // Ends the line the bar was redrawn on, so that the next message does not continue it.
        if (_terminal && _drawn)
            std::printf("\n");
        std::fflush(stdout);
    }

private:
    bool _terminal;
    float _percent = 0;
    double _speed = 0;
    int _lastTenth = 0;
    bool _drawn = false;
    std::chrono::steady_clock::time_point _lastDraw {};
};

// Runs frames in real time until the task completes: each frame the engine's step (which drains
// the main-thread queue), then the content runtime's per-frame step with the frame's delta time,
// as the updater's component does in the game.
template<typename T>
T RunFrames(Tasks::Task<T>&& task)
{
    Tasks::Task<T> owned = std::move(task);
    auto last = std::chrono::steady_clock::now();
    while (!owned.IsCompleted()) {
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(16));
        auto now = std::chrono::steady_clock::now();
        float deltaTime = std::chrono::duration<float>(now - last).count();
        // A pass that comes before 1/60 s (about 16.7 ms) has gone by drains the queue but steps
        // no frame. `last` is left alone, so the time adds up: passes 10 and 20 ms after the last
        // frame make one frame of 20 ms.
        if (deltaTime < 1.0f / 60) {
            Tasks::MainThread::Drain();
            continue;
        }
        last = now;
        Engine::Runtime::Step(deltaTime);
        // Comes after the engine's step and takes the delta from the engine's clock, not from the
        // local measurement.
        Tolva::AssetComponent::Update(Engine::Time::deltaTime());
    }
    return owned.Result();
}

// A cancelled download returns while the jobs still in flight hold the record; they end once their
// requests and file work come back to the main thread, which they are given a few seconds for, so
// the command does not exit with them half done.
void EndJobsInFlight(std::shared_ptr<Tolva::UpdateBundleDataInfo> const& record)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The record comes in by reference, so the caller's own pointer is the one count that remains
    // when the jobs are gone. Another copy kept by the caller would make this wait the full five
    // seconds every time.
    while (record.use_count() > 1 && std::chrono::steady_clock::now() < until) {
        Tasks::MainThread::WaitForWork(std::chrono::milliseconds(16));
        Tasks::MainThread::Drain();
    }
}

// Returns the exit code: 2 for arguments or a data directory that cannot be used, 1 when the check
// throws, the download is cancelled or a package is not on the server, and 0 otherwise.
int RunUpdate(UpdateOptions const& options)
{
    using Tolva::AssetComponentConfig;
    // The runtime's messages quote names the server sent.
    auto& logger = Engine::Debug::logger();
    // Wraps the handler already in place, so messages still go through it.
    logger.logHandler = std::make_shared<PrintableLogHandler>(logger.logHandler);
    for (auto const& package : options.packages) {
        // Names are checked before the data directory is created, so a bad one leaves nothing on
        // disk. Separators are refused here whatever CheckBundleFileName makes of them.
        if (auto valid = Tolva::CheckBundleFileName(package); !valid || package.find_first_of("/\\") != std::string::npos) {
            std::fprintf(stderr, "velmor update: %s is not a package name\n", Printable(package).c_str());
            return 2;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(options.data, error);
    // The error code is tested, not the return value, since create_directories also returns false
    // when the directory already exists.
    if (error) {
        std::fprintf(stderr, "velmor update: cannot create %s: %s\n", options.data.c_str(), error.message().c_str());
        return 2;
    }

    // Without shipped content the shipped root is a path that cannot exist (nothing is created, so
    // nothing is left behind when the process is killed).
    std::string shipped = options.shipped.empty() ? std::string("/dev/null/velmor-no-shipped") : options.shipped;
    // A file-size limit (ulimit -f) would kill the process in the middle of a write: ignored, the
    // write fails with "File too large", that file fails and the old one stays.
    std::signal(SIGXFSZ, SIG_IGN);

    AssetComponentConfig::AssetLoadMode = Tolva::AssetLoadMode::Build;
    AssetComponentConfig::HotfixPath = std::filesystem::absolute(options.data).string();
    AssetComponentConfig::LocalBundlePath = options.shipped.empty() ? shipped : std::filesystem::absolute(shipped).string();
    // Adds the closing slash only when it is missing, so it is never doubled.
    AssetComponentConfig::BundleServerUrl = options.server.ends_with('/') ? options.server : options.server + "/";

    // The reset comes before the settings below, so that it cannot undo what the command line asks
    // for.
    Tolva::ContentSignature::ResetSettings();
    Tolva::ContentSignature::AllowDowngrade = options.allowDowngrade;
    for (auto const& entry : options.publicKeys) {
        // Splits at the first equals sign, so the file path may contain others:
        // "core=keys/a=b.pem" names package "core" and file "keys/a=b.pem".
        auto equals = entry.find('=');
        std::string text;
        if (equals != std::string::npos) {
            if (auto key = Velmor::ReadRegularFileText(entry.substr(equals + 1), Velmor::kKeyFileMaxBytes))
                text = std::move(key).Value();
        }
        // A missing equals sign, a key that could not be read and an empty file all end here. The
        // run stops instead of going on without the key the user asked to have enforced.
        if (equals == std::string::npos || text.empty()) {
            std::fprintf(stderr, "velmor update: --public-key %s: expected PACKAGE=FILE with a readable key file\n", Printable(entry).c_str());
            return 2;
        }
        Tolva::ContentSignature::PackagePublicKeys[entry.substr(0, equals)] = text;
    }

    // A package named twice on the command line becomes one entry, so the count printed below is
    // of distinct packages. The --check-crc flag applies to all of them alike.
    Tolva::InsertionOrderedMap<std::string, bool> packages;
    for (auto const& package : options.packages)
        packages.TryAdd(package, options.checkCrc);

    // Printed before the map is moved into the check. Only the shown URL is redacted; the
    // configured one keeps its full text.
    std::printf("checking %zu package(s) against %s%s\n", packages.Count(), Printable(Web::RedactUrl(AssetComponentConfig::BundleServerUrl)).c_str(),
        options.checkCrc ? " (recomputing the CRC of every file)" : "");
    std::shared_ptr<Tolva::UpdateBundleDataInfo> record;
    try {
        record = RunFrames(Tolva::AssetComponent::CheckAllBundlePackageUpdate(std::move(packages)));
    } catch (std::exception const& failure) {
        std::fprintf(stderr, "velmor update: the check failed: %s\n", Printable(failure.what(), LineBreaks::Keep).c_str());
        return 1;
    }

    bool allFound = true;
    for (auto const& package : options.packages) {
        auto const* versions = record->PackageToVersion.Find(package);
        // One missing package does not stop the others: they are still listed and downloaded, but
        // the exit code becomes 1 even if everything else succeeds.
        if (!versions) {
            std::printf("%s: not found on the server\n", package.c_str());
            allFound = false;
            continue;
        }
        auto const* files = record->PackageNeedUpdateBundlesInfos.Find(package);
        auto const* type = record->PackageToType.Find(package);
        // versions[0] is the device's version and versions[1] the server's. A package without a
        // file list counts as zero files, and size_t(0) keeps the argument's type right for %zu.
        std::printf("%s: device version %d, server version %d, type %s, %zu file(s) to fetch\n", package.c_str(), (*versions)[0], (*versions)[1],
            type ? std::string(TypeName(*type)).c_str() : "?", files ? files->Count() : size_t(0));
        if (files) {
            for (auto const& [name, size] : *files)
                std::printf("  fetch %s (%s)\n", Printable(name).c_str(), FormatBytes(double(size)).c_str());
        }
    }
    // A package whose files all match but whose server version differs is not current until its
    // manifests and version log are replaced; the download does that even with no file to fetch.
    bool logsBehind = false;
    // Goes over the record's entries, not the command line, so packages the server lacks play no
    // part. Any difference counts, whether the device is at 3 and the server at 4 or the reverse.
    for (auto const& [package, versions] : record->PackageToVersion)
        logsBehind = logsBehind || versions[0] != versions[1];
    if (record->NeedDownLoadBundleCount == 0 && !logsBehind) {
        std::printf("nothing to download\n");
        return allFound ? 0 : 1;
    }
    if (record->NeedDownLoadBundleCount == 0)
        std::printf("no file to fetch; refreshing the manifests and version logs\n");
    else
        std::printf("downloading %d file(s), %s\n", record->NeedDownLoadBundleCount, FormatBytes(double(record->NeedUpdateSize)).c_str());
    // When stdout is a pipe or a file it is fully buffered, and without this the lists above could
    // stay unseen during a long download.
    std::fflush(stdout);

    // Shared because the two handlers below each hold a copy of the pointer.
    auto view = std::make_shared<ProgressView>(isatty(STDOUT_FILENO) == 1);
    bool finished = false;
    auto onProgress = record->ProgressCallback.Subscribe([view](float percent) { view->Progress(percent); });
    auto onSpeed = record->DownLoadSpeedCallback.Subscribe([view](int32_t bytesPerSecond) { view->Speed(bytesPerSecond); });
    // Captures the local flag by reference, so `finished` has to be declared before this
    // subscription and outlive it.
    auto onFinish = record->DownLoadFinishCallback.Subscribe([&finished] { finished = true; });
    auto started = std::chrono::steady_clock::now();
    RunFrames(Tolva::AssetComponent::DownLoadUpdate(record));
    // Draws the closing state once more, as the redraw limit may have swallowed the last
    // callback's value.
    view->Progress(record->SmoothProgress);
    view->End();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // The task completing is not enough: success also needs the finish callback to have run and no
    // cancellation. The jobs are waited for first, so the count printed below includes files they
    // still put in place.
    if (!finished || record->Cancel) {
        EndJobsInFlight(record);
        std::printf("the download was cancelled: %d of %d file(s) in place\n", record->FinishDownLoadBundleCount, record->NeedDownLoadBundleCount);
        return 1;
    }
    std::printf("downloaded %d file(s), %s in %.2f s\n", record->FinishDownLoadBundleCount, FormatBytes(double(record->FinishUpdateSize)).c_str(), seconds);
    return allFound ? 0 : 1;
}

}

void AddUpdateCommand(CLI::App& app, CommandContext& context)
{
    // The options are bound by reference and the callback runs during parsing, after this function
    // has returned. The callback's copy of the pointer keeps them alive until then; `context` is
    // captured by reference and must itself outlive the parse.
    auto options = std::make_shared<UpdateOptions>();
    auto* command = app.add_subcommand("update", "Check content packages against a content server and download what changed");
    command->add_option("--server", options->server, "Base URL of the content server (package directories below it)")->required();
    command->add_option("--data", options->data, "Directory of downloaded packages (created when missing)")->required();
    command->add_option("--shipped", options->shipped, "Directory of the packages shipped with the application")->check(CLI::ExistingDirectory);
    command->add_option("--package", options->packages, "Package to check and update (repeat for several)")->required();
    command->add_flag("--check-crc", options->checkCrc, "Recompute the CRC of every file on the device instead of trusting the CRC log");
    command->add_option("--public-key", options->publicKeys,
        "PACKAGE=FILE: the package is signed; accept only content that its Ed25519 public key (PEM) verifies (repeat for several)");
    command->add_flag("--allow-downgrade", options->allowDowngrade, "Let a signed package go back to a lower version than the device's");
    // CLI11 callbacks return nothing, so the exit code travels through the context.
    command->callback([options, &context] { context.exitCode = RunUpdate(*options); });
}

}
