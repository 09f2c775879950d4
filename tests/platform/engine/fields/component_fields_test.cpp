/*
 * Reads JSON into C++ structs and writes it back, both driven by one Fields template per struct
 * that lists the stored names. The first test gives each wrong value its own row and compares the
 * whole message, including the path to the field; the second reads a good record, writes it and
 * reads it again. Reader and Writer supply the hooks the library needs for object references and
 * failures, though no field here is a reference.
 */
#include "platform/engine/fields/component_fields.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace Engine;
using nlohmann::json;

enum class Kind { A, B, C };

struct Inner {
    std::string name;
    std::optional<std::string> note;
};

// IO is either the reading or the writing side, so one list of names serves both and they cannot
// drift apart. The record is not const because reading assigns to it.
template<typename IO>
void Fields(IO& io, Inner& c)
{
    io("name", c.name);
    io("note", c.note);
}

// One field of each stored kind, a list of records and a field with an older spelling.
struct Sample {
    bool flag = false;
    // A narrow type, so that 255 just fits while 300 and -1 do not.
    uint8_t small = 0;
    int64_t big = 0;
    Kind kind = Kind::A;
    // The default is not zero, which lets a test tell a kept default from a value that was
    // cleared.
    float speed = 1;
    std::string text;
    Vector3 at;
    Matrix4x4 m = Matrix4x4::Identity();
    Color color = Color::White();
    // Optional elements let a stored null keep its place in the list as an empty entry.
    std::vector<std::optional<Inner>> records;
    std::string key;
};

template<typename IO>
void Fields(IO& io, Sample& c)
{
    io("flag", c.flag);
    io("small", c.small);
    io("big", c.big);
    io("kind", c.kind);
    io("speed", c.speed);
    io("text", c.text);
    io("at", c.at);
    io("m", c.m);
    io("color", c.color);
    io("records", c.records);
    // Spellings run from oldest to current. Reading tries them in this order, so the last one
    // present wins, and writing uses only the last.
    io({ "Key", "key" }, c.key);
}

// References by id from a fixed table; a failed read keeps its first message.
struct Reader : FieldReader {
    Object* Resolve(json const&) override { return nullptr; }
    void Fail(std::string message) override { error = error.empty() ? std::move(message) : error; }
    bool Failed() const override { return !error.empty(); }
    std::string error;
};

struct Writer : FieldWriter {
    json Reference(Object const*) override { return nullptr; }
};

// Returns the message of the FieldError the read threw, or an empty string if it threw none. Each
// call has its own sample and reader, so nothing carries over between rows.
std::string ReadError(json const& stored)
{
    Sample sample;
    Reader reader;
    try {
        ReadRecord(stored, sample, reader);
    } catch (FieldError const& error) {
        return error.Message();
    }
    return "";
}

TEST(ComponentFieldsTest, EveryKindIsCheckedAndNamedWithItsPath)
{
    struct Case {
        char const* name;
        json stored;
        std::string error;
    };
    // Values are refused rather than converted: 1.5 is not rounded, and 300 does not wrap to 44 in
    // a uint8_t. 1e300 is a valid double but lies beyond the largest float, about 3.4e38. The
    // matrix has the right 16 elements, so only the type of its last one is wrong. The null before
    // the bad record still takes index 0, hence "records[1].name".
    Case const cases[] = {
        { "bool from a number", { { "flag", 1 } }, "field \"flag\": must be true or false" },
        { "whole number from a fraction", { { "big", 1.5 } }, "field \"big\": must be a whole number" },
        { "whole number out of its type's range", { { "small", 300 } }, "field \"small\": is out of range" },
        { "negative into unsigned", { { "small", -1 } }, "field \"small\": is out of range" },
        { "enumeration from text", { { "kind", "B" } }, "field \"kind\": must be a whole number" },
        { "number from text", { { "speed", "fast" } }, "field \"speed\": must be a number" },
        { "number beyond float", { { "speed", 1e300 } }, "field \"speed\": must be a finite number within the range of a float" },
        { "text from a number", { { "text", 3 } }, "field \"text\": must be a string" },
        { "vector of the wrong length", { { "at", { 1, 2 } } }, "field \"at\": must be an array of 3 numbers" },
        { "matrix with a text", { { "m", json::array({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, "1" }) } }, "field \"m\": must be a number" },
        { "colour of two", { { "color", { 1, 1 } } }, "field \"color\": must be [r, g, b] or [r, g, b, a]" },
        { "misspelt field", { { "colour", { 1, 1, 1 } } }, "field \"colour\": no such field" },
        { "record not an object", { { "records", { 3 } } }, "field \"records[0]\": must be an object" },
        { "record's field", { { "records", { nullptr, { { "name", false } } } } }, "field \"records[1].name\": must be a string" },
        { "record's misspelt field", { { "records", { { { "nmae", "x" } } } } }, "field \"records[0].nmae\": no such field" },
        { "list from an object", { { "records", json::object() } }, "field \"records\": must be an array" },
        { "fields not an object", json::array(), "field \"\": must be an object" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ReadError(c.stored), c.error) << c.name;
}

TEST(ComponentFieldsTest, WrittenFieldsReadBackAndNullsKeepDefaults)
{
    Sample sample;
    Reader reader;
    // -9007199254740993 is one past 2^53 in magnitude, which a double cannot hold, so it survives
    // only if whole numbers never pass through floating point. "m" is left out altogether and must
    // keep its identity default.
    ReadRecord(json { { "flag", true }, { "small", 255 }, { "big", -9007199254740993 }, { "kind", 2 }, { "speed", nullptr }, { "text", "文字" }, { "at", { 1, 2, 3 } },
                   { "color", { 0.5, 0.25, 0 } }, { "records", { nullptr, { { "name", "a" }, { "note", "n" } } } }, { "Key", "old" }, { "key", "new" } },
        sample, reader);
    EXPECT_TRUE(sample.flag);
    EXPECT_EQ(sample.small, 255);
    EXPECT_EQ(sample.big, -9007199254740993);
    EXPECT_EQ(sample.kind, Kind::C);
    EXPECT_EQ(sample.speed, 1) << "a stored null keeps the default";
    EXPECT_EQ(sample.color, (Color { 0.5f, 0.25f, 0, 1 })) << "three components are opaque";
    ASSERT_EQ(sample.records.size(), 2u);
    EXPECT_FALSE(sample.records[0]);
    EXPECT_EQ(sample.records[1]->note, "n");
    EXPECT_EQ(sample.key, "new") << "the current spelling, read last, wins";

    Writer writer;
    json written = WriteRecord(sample, writer);
    EXPECT_EQ(written.count("Key"), 0u) << "written under the current spelling only";
    Sample again;
    // The same reader serves both reads, so the final check of its error covers the two of them.
    ReadRecord(written, again, reader);
    // Sample has no equality operator; comparing the written JSON covers its fields at once.
    EXPECT_EQ(WriteRecord(again, writer), written);
    EXPECT_EQ(again.m, Matrix4x4::Identity());
    EXPECT_TRUE(reader.error.empty()) << reader.error;
}

}
