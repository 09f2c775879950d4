/*
 * Tests the life of an Interp domain with a small managed assembly: loading it from good and bad
 * streams, calling static methods, reading errors, keeping statics apart, using other threads and
 * unloading. FixtureDomain gives a domain with the assembly already loaded, while NewDomain gives
 * one into which the test loads it. Calls return a Result that holds either a value or an Error
 * with a managed type name, message and stack. Tests of failed loads end by loading the good build
 * into the same domain, which shows that the failure left nothing behind.
 */
#include "interp_test_support.h"

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace Interp;
using namespace InterpTest;

namespace {

// Reads at most a few bytes per call, as a decrypting stream may.
class TrickleStream final : public Stream {
public:
    explicit TrickleStream(std::vector<std::byte> bytes)
        : _inner(std::move(bytes))
    {
    }
    // Caps a read at 7 bytes however large the buffer is: a request for 20 bytes is served as 7, 7
    // and 6. A loader that took one Read for the whole request would work on a partly filled
    // buffer.
    Result<size_t> Read(std::span<std::byte> buffer) override { return _inner.Read(buffer.first(std::min<size_t>(buffer.size(), 7))); }
    Result<int64_t> Seek(int64_t offset, SeekOrigin origin) override { return _inner.Seek(offset, origin); }
    int64_t Position() override { return _inner.Position(); }
    int64_t Length() override { return _inner.Length(); }

private:
    MemoryStream _inner;
};

// Reports a length and lets itself be positioned, but fails on each read, so the error can only
// show up once the loader asks for bytes.
class FailingStream final : public Stream {
public:
    Result<size_t> Read(std::span<std::byte>) override { return Error::Managed("System.Security.Cryptography.CryptographicException", "Padding is invalid"); }
    Result<int64_t> Seek(int64_t, SeekOrigin) override { return 0; }
    int64_t Position() override { return 0; }
    // Not zero, so that the loader cannot treat this as an empty stream and never read it.
    int64_t Length() override { return 4096; }
};

// Needs a domain without the Fixture assembly, because an assembly name loads only once per
// domain. A failed ASSERT here leaves this helper only, and the calling test goes on.
void ExpectFixtureWorks(Domain& domain)
{
    MemoryStream code(ReadBytes(FixturePath("Fixture.dll")));
    auto loaded = domain.LoadAssembly(code);
    ASSERT_TRUE(loaded) << loaded.GetError().FullText();
    auto hello = domain.InvokeStatic("Fixture.Widget", "Hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(*hello->AsString(), "hello");
}

}

TEST(InterpDomain, ManagedErrorsCarryTypeMessageAndStackWithFileAndLineOnlyWithSymbols)
{
    for (Symbols symbols : { Symbols::With, Symbols::Without }) {
        SCOPED_TRACE(symbols == Symbols::With ? "with symbols" : "without symbols");
        Domain& domain = FixtureDomain(symbols);
        auto result = domain.InvokeStatic("Fixture.Widget", "Boom");
        ASSERT_FALSE(result);
        Error const& error = result.GetError();
        EXPECT_EQ(error.typeName, "System.InvalidOperationException");
        EXPECT_EQ(error.message, "boom");
        EXPECT_NE(error.stackTrace.find("Fixture.Widget.Boom"), std::string::npos) << error.stackTrace;
        bool hasFileLine = error.stackTrace.find("Basics.cs:") != std::string::npos;
        // Comparing the two booleans covers both directions: the file must be named with symbols
        // and must not be named without them.
        EXPECT_EQ(hasFileLine, symbols == Symbols::With) << error.stackTrace;
        // The stack is also filed under the error's data, with the same text as the field.
        ASSERT_TRUE(error.Data("StackTrace"));
        EXPECT_EQ(*error.Data("StackTrace"), error.stackTrace);

        // The process and the domain go on.
        auto hello = domain.InvokeStatic("Fixture.Widget", "Hello");
        ASSERT_TRUE(hello);
        EXPECT_EQ(*hello->AsString(), "hello");
    }
}

TEST(InterpDomain, InnerExceptionsAndDataComeBack)
{
    Domain& domain = FixtureDomain();
    auto result = domain.InvokeStatic("Fixture.Widget", "Wrapped");
    ASSERT_FALSE(result);
    Error const& error = result.GetError();
    EXPECT_EQ(error.typeName, "System.ApplicationException");
    EXPECT_EQ(error.message, "outer");
    ASSERT_TRUE(error.Data("key"));
    EXPECT_EQ(*error.Data("key"), "value");
    // Checked first because the lines below go through the pointer.
    ASSERT_TRUE(error.inner);
    EXPECT_EQ(error.inner->typeName, "System.InvalidOperationException");
    EXPECT_EQ(error.inner->message, "boom");
    std::string text = error.FullText();
    EXPECT_NE(text.find("System.ApplicationException: outer ---> System.InvalidOperationException: boom"), std::string::npos) << text;
}

TEST(InterpDomain, LoadsThroughAStreamThatReadsInPieces)
{
    Domain& domain = NewDomain();
    TrickleStream code(ReadBytes(FixturePath("Fixture.dll")));
    // The loader reads from the start whatever the position.
    ASSERT_TRUE(code.Seek(100, SeekOrigin::Begin));
    // The symbols come in small pieces too, since they are read from a stream of their own.
    TrickleStream symbols(ReadBytes(FixturePath("Fixture.dll.mdb")));
    auto loaded = domain.LoadAssembly(code, &symbols);
    ASSERT_TRUE(loaded) << loaded.GetError().FullText();
    EXPECT_EQ(loaded->Name(), "Fixture");
    EXPECT_EQ(domain.HotAssemblies().size(), 1u);
}

TEST(InterpDomain, InvokesStaticMethodsByNameAndGivesNoneWhenMissing)
{
    Domain& domain = FixtureDomain();
    // The braces make a list with the single argument 21, not a list of 21 empty values.
    auto twice = domain.InvokeStatic("Fixture.Widget", "Twice", std::vector<Value> { 21 });
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->AsNumber<int>(), 42);

    // Runs twice on purpose: the static counter read below must be 2, which shows that statics
    // last from one call to the next.
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Program", "SetupGame"));
    ASSERT_TRUE(domain.InvokeStatic("Fixture.Program", "SetupGame"));
    Type program = MustFind(domain, "Fixture.Program");
    // A static field has no object to read from, so an empty Value stands in the instance's place.
    auto runs = domain.GetField(*program.FindField("runs"), Value());
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->AsNumber<int>(), 2);

    // An unknown type, an unknown method and an instance method all count as success with an empty
    // value. A caller that needs the method to exist must test IsNone, as no error will tell it.
    for (auto [type, method] : { std::pair { "Fixture.Missing", "SetupGame" }, std::pair { "Fixture.Program", "Missing" },
             std::pair { "Fixture.Widget", "Tick" } /* instance method */ }) {
        auto none = domain.InvokeStatic(type, method);
        ASSERT_TRUE(none) << type << "." << method;
        EXPECT_TRUE(none->IsNone());
    }
}

TEST(InterpDomain, BadImagesFailCleanlyAndLeaveTheDomainUsable)
{
    std::vector<std::byte> good = ReadBytes(FixturePath("Fixture.dll"));
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::byte> garbage(4096);
    for (std::byte& b : garbage)
        b = std::byte(random());
    std::vector<std::byte> badSignature = good;
    // Adding on the left keeps the four compared bytes inside the buffer and avoids the
    // wrap-around that size() - 4 would have on a very short file. The loop does not stop at the
    // first match, so no intact signature stays behind.
    for (size_t i = 0; i + 4 <= badSignature.size(); i++) {
        if (std::memcmp(badSignature.data() + i, "BSJB", 4) == 0)
            badSignature[i] = std::byte('X');
    }

    std::vector<std::pair<std::string, std::vector<std::byte>>> cases {
        { "garbage, as a wrong key decrypts", garbage },
        { "damaged metadata signature", badSignature },
        { "headers only", std::vector<std::byte>(good.begin(), good.begin() + 300) },
    };
    // The cuts run from 2 bytes up to a file that lacks only its last byte. The subtraction needs
    // a fixture larger than 600 bytes, because the sizes are unsigned and would wrap.
    for (size_t cut : { size_t(2), good.size() / 8, good.size() / 3, good.size() / 2, good.size() - 600, good.size() - 1 })
        cases.emplace_back("truncated to " + std::to_string(cut), std::vector<std::byte>(good.begin(), good.begin() + long(cut)));

    // All cases share one domain, so anything a failed load left in it would disturb the next one.
    Domain& domain = NewDomain();
    for (auto const& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        MemoryStream code(bytes);
        auto loaded = domain.LoadAssembly(code);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.GetError().typeName, "System.BadImageFormatException") << loaded.GetError().FullText();
    }
    MemoryStream empty;
    EXPECT_FALSE(domain.LoadAssembly(empty));
    FailingStream failing;
    auto failed = domain.LoadAssembly(failing);
    ASSERT_FALSE(failed);
    // The error of the stream comes through with its own message and is not replaced by a bad
    // image error.
    EXPECT_EQ(failed.GetError().message, "Padding is invalid");

    // Eleven loads have failed by now: nine images, the empty stream and the failing one. None may
    // have been listed.
    EXPECT_TRUE(domain.HotAssemblies().empty());
    ExpectFixtureWorks(domain);
}

TEST(InterpDomain, UnusableSymbolsFailAndLeaveTheDomainUsable)
{
    std::vector<std::byte> noise(512, std::byte(0x5A));
    // The second pair is a symbol file from the v2 build, offered with the code of the first
    // build.
    for (auto const& [what, bytes] : { std::pair { "noise", noise }, std::pair { "another build's symbols", ReadBytes(FixturePath("v2/Fixture.dll.mdb")) } }) {
        SCOPED_TRACE(what);
        // A new domain for each case, because ExpectFixtureWorks loads the assembly at the end and
        // its name could not be loaded again.
        Domain& domain = NewDomain();
        MemoryStream code(ReadBytes(FixturePath("Fixture.dll")));
        MemoryStream symbols(bytes);
        auto loaded = domain.LoadAssembly(code, &symbols);
        // Symbols that cannot be used fail the whole load. The code is not quietly loaded without
        // them.
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.GetError().typeName, "System.BadImageFormatException");
        ExpectFixtureWorks(domain);
    }
}

TEST(InterpDomain, EachBootsDomainHasItsOwnBuildAndStatics)
{
    Domain& first = FixtureDomain();
    Domain& second = NewDomain();
    MemoryStream v2(ReadBytes(FixturePath("v2/Fixture.dll")));
    ASSERT_TRUE(second.LoadAssembly(v2));
    // Making a domain also makes it the current one.
    EXPECT_EQ(Domain::Current(), &second);

    EXPECT_EQ(*first.InvokeStatic("Fixture.Program", "Version")->AsString(), "v1");
    EXPECT_EQ(*second.InvokeStatic("Fixture.Program", "Version")->AsString(), "v2");
    // The v2 build has no such class, and the lookup must not fall back to the first domain, which
    // has it.
    EXPECT_FALSE(second.FindHotType("Fixture.Widget"));

    Domain& third = FixtureDomain();
    // Only the first domain runs this, so its counter reads 1 below while the third domain's stays
    // at 0.
    ASSERT_TRUE(first.InvokeStatic("Fixture.Program", "SetupGame"));
    // The same build is one image for every domain, its classes made once; statics stay per domain.
    EXPECT_EQ(MustFind(first, "Fixture.Program"), MustFind(third, "Fixture.Program"));
    EXPECT_EQ(first.GetField(*MustFind(first, "Fixture.Program").FindField("runs"), Value())->AsNumber<int>(), 1);
    EXPECT_EQ(third.GetField(*MustFind(third, "Fixture.Program").FindField("runs"), Value())->AsNumber<int>(), 0);

    first.MakeCurrent();
    EXPECT_EQ(Domain::Current(), &first);
}

TEST(InterpDomain, AnAssemblyNameLoadsOncePerDomain)
{
    Domain& domain = FixtureDomain();
    MemoryStream again(ReadBytes(FixturePath("v2/Fixture.dll")));
    // The bytes differ from the loaded build, but the assembly name is the same, and the name
    // decides. Running another build takes another domain.
    auto loaded = domain.LoadAssembly(again);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.GetError().typeName, "System.IO.FileLoadException");
    EXPECT_EQ(*domain.InvokeStatic("Fixture.Program", "Version")->AsString(), "v1");
}

TEST(InterpDomain, CompilingEverythingAtLoadKeepsTheAssemblyWorking)
{
    // Each flag gets its own domain, because the flag is given when the domain is made.
    for (int flag : { JitFlags::None, JitFlags::JITImmediately, JitFlags::NoJIT, JitFlags::ForceInline }) {
        SCOPED_TRACE(flag);
        Domain& domain = FixtureDomain(Symbols::With, flag);
        EXPECT_EQ(domain.JitFlag(), flag);
        EXPECT_EQ(domain.InvokeStatic("Fixture.Widget", "Twice", std::vector<Value> { 4 })->AsNumber<int>(), 8);
    }
}

TEST(InterpDomain, AnAttachedThreadReadsManagedState)
{
    Domain& domain = FixtureDomain();
    Type widget = MustFind(domain, "Fixture.Widget");
    std::string read;
    std::thread worker([&] {
        // Must stand before the first use of managed state. It lives to the end of the lambda and
        // so covers each of those uses.
        Runtime::ThreadAttachment attachment;
        auto value = domain.GetField(*widget.FindField("shared"), Value());
        // A failed read and a value that is not a string both become "failed", so the check after
        // the join shows either one.
        read = value && value->AsString() ? *value->AsString() : "failed";
    });
    // After the join the worker can no longer write `read`, so it needs no lock here.
    worker.join();
    EXPECT_EQ(read, "s");
}

TEST(InterpDomain, AnUnloadedDomainRunsNothingAndItsBuildLoadsIntoLaterDomains)
{
    Domain& old = FixtureDomain();
    Type widget = MustFind(old, "Fixture.Widget");
    // The count is compared with this starting value, as the domain may hold handles already.
    int64_t before = old.LiveHandles();
    // Kept past the unload on purpose, to see below what a leftover handle reads as.
    auto held = old.CreateUninitialized(widget);
    ASSERT_TRUE(held);
    EXPECT_EQ(old.LiveHandles(), before + 1);
    EXPECT_FALSE(Domain::Unload(old)) << "the current domain stays";

    // The next boot's domain loads the same build while the old one is still loaded.
    Domain& next = FixtureDomain();
    // Works now because `next` has become the current domain in the meantime.
    ASSERT_TRUE(Domain::Unload(old));
    EXPECT_TRUE(old.IsUnloaded());
    EXPECT_TRUE(Domain::Unload(old)) << "unloading again changes nothing";
    EXPECT_EQ(held.Value().Get(), nullptr) << "a handle of an unloaded domain reads as none";
    EXPECT_EQ(Domain::FromRaw(nullptr), nullptr);
    auto ran = old.InvokeStatic("Fixture.Widget", "Hello");
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.GetError().typeName, "System.AppDomainUnloadedException");
    // A lookup in an unloaded domain gives none, unlike the call above, which gives an error.
    EXPECT_TRUE(old.FindType("Fixture.Widget").IsNone());
    EXPECT_EQ(*next.InvokeStatic("Fixture.Widget", "Hello")->AsString(), "hello");

    // A thread attached while `next` was current outlives it and then works in a later domain.
    std::mutex mutex;
    std::condition_variable changed;
    // Steers the two threads: 1 means that the worker is attached, 2 that the main thread has
    // replaced the domain. It is read and written only under `mutex`.
    int step = 0;
    std::string read;
    std::thread worker([&] {
        Runtime::ThreadAttachment attachment;
        std::unique_lock lock(mutex);
        step = 1;
        changed.notify_all();
        // Waiting releases the mutex, so the main thread can see step 1 and go on. The condition
        // is tested before sleeping, so a notify that comes early is not lost.
        changed.wait(lock, [&] { return step == 2; });
        Domain& later = *Domain::Current();
        // The type is looked up again in the later domain and not carried over from the one that
        // is gone.
        auto value = later.GetField(*MustFind(later, "Fixture.Widget").FindField("shared"), Value());
        read = value && value->AsString() ? *value->AsString() : "failed";
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
    }
    // Every domain that used the build is gone before this one loads it from the open image.
    Domain& last = NewDomain();
    ASSERT_TRUE(Domain::Unload(next));
    MemoryStream code(ReadBytes(FixturePath("Fixture.dll")));
    ASSERT_TRUE(last.LoadAssembly(code));
    EXPECT_EQ(*last.InvokeStatic("Fixture.Widget", "Hello")->AsString(), "hello");
    {
        // Setting the step under the lock keeps the change from falling between the worker's test
        // and its sleep, where the notify would be missed.
        std::lock_guard lock(mutex);
        step = 2;
    }
    changed.notify_all();
    worker.join();
    EXPECT_EQ(read, "s");
}
