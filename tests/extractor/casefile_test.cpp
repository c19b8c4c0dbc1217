// Malformed case files: the extraction answers FALSE and reports one "CaseFileError" that names
// the file, the place and the problem. Also: a large case loads and is served in linear time.
#include <chrono>

#include "extractor/caseloader.h"
#include "extractortest.h"

namespace {

class CaseFileTest : public ComponentTest {};

// A place has two forms. Errors in the text itself, such as bad syntax, a number too large or a
// key written twice, give line and column, counted from 1. Errors in the content give a JSON
// Pointer with indices from 0, where "/" inside a key is written ~1 and "~" is written ~0, so the
// key a/b~c becomes /a~1b~0c.
TEST_F(CaseFileTest, MalformedFilesFailWithPlaceAndProblem) {
    // Spliced into a case right before its "streams", hence the comma at the end. With two
    // components, a composition of three values is an error.
    const std::string two = R"("components": ["A", "B"], )";
    struct Case {
        const char* what;
        std::string text;
        // The column depends on the problem. The missing colon is noticed once the text "S1" has
        // been read, so column 27 is its closing quote. The truncated file has 26 characters, and
        // 27 is just past its end. A number, a repeated key or a U+0000 escape is placed at its
        // first character. For the nesting, the first "[" is in column 25 and already level 2
        // inside the object, so level 65 opens at 25 + 63 = 88.
        std::string place;    // expected right after "<file>: "
        // Empty for the truncated file, where just the place is checked: a search for an empty
        // text succeeds.
        std::string problem;  // expected somewhere after the place
    } cases[] = {
        {"syntax error", "{\n  \"format\": 1,\n  \"streams\": [ {\"name\" \"S1\"} ]\n}", "line 3, column 27",
         "expected ':' after the key, found the text \"S1\""},
        {"truncated file", "{\"format\": 1, \"streams\": [", "line 1, column 27", ""},
        {"not an object", "[1, 2]", "/", "must be an object"},
        {"no format", "{}", "/format", "missing required field"},
        {"format 2", "{\"format\": 2}", "/format", "must be 1"},
        {"format as text", "{\"format\": \"1\"}", "/format", "must be 1"},
        {"unknown top-level field", "{\"format\": 1, \"stream\": []}", "/stream", "unknown field"},
        {"unknown stream field",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"MATERIALSTREAM\"}, "
         "{\"name\": \"S2\", \"class\": \"MATERIALSTREAM\", \"massFlw\": 1}]}",
         "/streams/1/massFlw", "unknown field"},
        {"wrong type",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"MATERIALSTREAM\", "
         "\"massFlow\": \"4.0\"}]}",
         "/streams/0/massFlow", "must be a number, not a text"},
        {"streams not an array", "{\"format\": 1, \"streams\": {}}", "/streams", "must be an array"},
        {"wrong composition length",
         "{\"format\": 1, " + two +
             "\"streams\": [{\"name\": \"S1\", \"class\": "
             "\"MATERIALSTREAM\", \"composition\": [1.0, 0.0, 0.0]}]}",
         "/streams/0/composition", "has 3 values, but the case has 2 components"},
        {"composition element",
         "{\"format\": 1, " + two +
             "\"streams\": [{\"name\": \"S1\", \"class\": "
             "\"MATERIALSTREAM\", \"composition\": [1.0, null]}]}",
         "/streams/0/composition/1", "must be a number, not null"},
        {"duplicate stream",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"PUREWATER\"}, "
         "{\"name\": \"S1\", \"class\": \"PUREWATER\"}]}",
         "/streams/1/name", "duplicate stream name \"S1\""},
        {"stream without class", "{\"format\": 1, \"streams\": [{\"name\": \"S1\"}]}", "/streams/0/class",
         "missing required field"},
        {"unknown class", "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"MATERIAL\"}]}",
         "/streams/0/class", "is not MATERIALSTREAM"},
        {"duty of a material stream",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"MATERIALSTREAM\", \"duty\": 5}]}",
         "/streams/0/duty", "only a HEATSTREAM or WORKSTREAM carries a duty"},
        {"duty beside a mass flow",
         "{\"format\": 1, \"streams\": [{\"name\": \"Q1\", \"class\": \"HEATSTREAM\", \"duty\": 5, "
         "\"massFlow\": 1}]}",
         "/streams/0/massFlow", "a stream with a duty has no massFlow"},
        {"empty name", "{\"format\": 1, \"streams\": [{\"name\": \"\", \"class\": \"PUREWATER\"}]}",
         "/streams/0/name", "must not be empty"},
        {"feed not a stream", "{\"format\": 1, \"feeds\": [\"S9\"]}", "/feeds/0", "no stream named \"S9\""},
        {"stream from unknown unit",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"PUREWATER\", "
         "\"from\": \"B7\"}]}",
         "/streams/0/from", "no unit named \"B7\""},
        {"unknown utility field", "{\"format\": 1, \"utilities\": [{\"name\": \"CW\", \"dTmin\": 5}]}",
         "/utilities/0/dTmin", "unknown field"},
        {"duplicate unit",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\"}, "
         "{\"name\": \"B1\", \"type\": \"COOLER\"}]}",
         "/units/1/name", "duplicate unit name"},
        {"unit inlets not texts",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"MIXER\", "
         "\"inlets\": [\"S1\", 2]}]}",
         "/units/0/inlets/1", "must be a text"},
        {"reserved section of another type",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HX2SIDE\", "
         "\"exchanger\": []}]}",
         "/units/0/exchanger", "must be an object"},
        {"energy stream direction",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"streams\": "
         "[{\"name\": \"Q1\", \"direction\": \"up\"}]}}]}",
         "/units/0/energy/streams/0/direction", "\"up\" is not \"in\" or \"out\""},
        {"energy stream type",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"streams\": "
         "[{\"name\": \"Q1\", \"type\": \"MATERIALSTREAM\"}]}}]}",
         "/units/0/energy/streams/0/type", "is not HEATSTREAM or WORKSTREAM"},
        {"energy stream sign",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"streams\": "
         "[{\"name\": \"Q1\", \"sign\": 0.5}]}}]}",
         "/units/0/energy/streams/0/sign", "must be a whole number"},
        {"duplicate energy stream",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"streams\": "
         "[{\"name\": \"Q1\"}, {\"name\": \"Q1\"}]}}]}",
         "/units/0/energy/streams/1/name", "duplicate energy stream name"},
        {"unknown energy field",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"fromSim\": "
         "true}}]}",
         "/units/0/energy/fromSim", "unknown field"},
        {"energy flag not a boolean",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"energy\": {\"linked\": "
         "1}}]}",
         "/units/0/energy/linked", "must be true or false"},
        {"unknown exchanger field",
         "{\"format\": 1, \"units\": [{\"name\": \"E1\", \"type\": \"HX2SIDE\", \"exchanger\": {\"shells\": "
         "2}}]}",
         "/units/0/exchanger/shells", "unknown field"},
        {"exchanger side not a text",
         "{\"format\": 1, \"units\": [{\"name\": \"E1\", \"type\": \"HX2SIDE\", \"exchanger\": "
         "{\"tubeFeed\": 2}}]}",
         "/units/0/exchanger/tubeFeed", "must be a text"},
        {"number too large",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"PUREWATER\", "
         "\"massFlow\": 1e400}]}",
         "line 1, column 76", "the number 1e400 is too large"},
        {"negative number too large",
         "{\"format\": 1,\n \"units\": [{\"name\": \"B1\", \"type\": \"HEATER\", \"duty\": -1e999}]}",
         "line 2, column 53", "the number -1e999 is too large"},
        {"name holding U+0000",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\", \"class\": \"PUREWATER\"}, "
         "{\"name\": \"S1\\u0000hidden\", \"class\": \"PUREWATER\"}]}",
         "line 1, column 77", "the character U+0000"},
        {"escaped backslash before u0000 is no U+0000",
         "{\"format\": 1, \"streams\": [{\"name\": \"S1\\\\u0000\", \"class\": \"X\"}]}", "/streams/0/class",
         "\"X\" is not MATERIALSTREAM"},
        {"name over 255 bytes",
         "{\"format\": 1, \"streams\": [{\"name\": \"" + std::string(256, 'S') +
             "\", \"class\": \"PUREWATER\"}]}",
         "/streams/0/name", "a name holds at most 255 bytes, this one 256"},
        {"unit inlet over 255 bytes",
         "{\"format\": 1, \"units\": [{\"name\": \"B1\", \"type\": \"MIXER\", \"inlets\": [\"" +
             std::string(300, 'S') + "\"]}]}",
         "/units/0/inlets/0", "at most 255 bytes"},
        {"hostile nesting",
         "{\"format\": 1, \"curves\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "line 1, column 88", "nested more than 64 levels deep"},
        {"brackets inside texts do not nest",
         "{\"format\": 1, \"streams\": [{\"name\": \"" + std::string(200, '[') + "\", \"class\": \"X\"}]}",
         "/streams/0/class", "\"X\" is not MATERIALSTREAM"},
        {"field written twice", "{\"format\": 1, \"format\": 1}", "line 1, column 15",
         "the key \"format\" is written twice in one object"},
        {"field written twice, once escaped", "{\"format\": 1, \"streams\": [], \"stre\\u0061ms\": []}",
         "line 1, column 30", "the key \"streams\" is written twice in one object"},
        {"field name escaped in the pointer", "{\"format\": 1, \"a/b~c\": 1}", "/a~1b~0c", "unknown field"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so messages of the case before have to go, or the count of
        // one would fail.
        messages.clear();
        const std::string path = WriteCase(c.text);
        EXPECT_FALSE(Extract(path)) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].key, "CaseFileError") << c.what;
        const std::string& arg = messages[0].argument;
        const std::string head = path + ": " + (c.place.empty() ? "" : c.place + ": ");
        // rfind from position 0 can match at the start alone, which makes this a starts-with test.
        EXPECT_EQ(arg.rfind(head, 0), 0u) << c.what << ": " << arg;
        // The search begins after the head, so the path or the place cannot stand in for the
        // problem text.
        EXPECT_NE(arg.find(c.problem, head.size()), std::string::npos) << c.what << ": " << arg;
        // A refused file serves no streams, even where those ahead of the error were fine, as with
        // the first S1 of the duplicate pair.
        EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 0) << c.what;
    }
}

TEST_F(CaseFileTest, MissingFileAndFolderAndNoFileAreReported) {
    EXPECT_FALSE(Extract("/no/such/file.json"));
    EXPECT_FALSE(Extract(CORVEL_TEST_DATA));
    EXPECT_FALSE(Extract(""));
    // Nothing is cleared between the three calls, so the messages stand in call order: the missing
    // file, the folder, the empty name.
    ASSERT_EQ(messages.size(), 3u);
    // The end of this text is the system's own wording for a missing file, so the check is tied to
    // platforms that word it this way.
    EXPECT_EQ(messages[0].argument, "/no/such/file.json: cannot be opened: No such file or directory");
    EXPECT_NE(messages[1].argument.find("it is a folder"), std::string::npos);
    EXPECT_NE(messages[2].argument.find("no case file was named"), std::string::npos);
}

// Just "format" is required here: lists that are absent count as empty and are not reported.
TEST_F(CaseFileTest, MinimalCaseAndAbsentListsServeNothing) {
    ASSERT_TRUE(Extract(WriteCase("{\"format\": 1}")));
    for (DISPID count :
         {extraction::kDispStreamCount, extraction::kDispUtilityCount, extraction::kDispUnitOpCount})
        EXPECT_EQ(data->InvokeMethod<int32_t>(count), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CaseFileTest, LargeCaseLoadsAndServesInLinearTime) {
    // With the log off, the time measured below is that of loading and lookups; it is switched
    // back on before the sum and the time are checked.
    extrabridge::SetCallLogEnabled(false);
    constexpr int kStreams = 100000;
    std::string text = "{\"format\": 1, \"components\": [\"A\", \"B\"], \"streams\": [";
    // Stream i is named S<i> and carries the mass flow i + 1, so a lookup that answered with
    // another stream's flow would upset the sum.
    for (int i = 0; i < kStreams; ++i)
        text += (i ? ",\n" : "") + std::string("{\"name\": \"S") + std::to_string(i) +
                "\", \"class\": \"MATERIALSTREAM\", \"massFlow\": " + std::to_string(i + 1) +
                ", \"composition\": [0.5, 0.5]}";
    text += "], \"feeds\": [\"S0\"], \"products\": [\"S99999\"]}";
    const std::string path = WriteCase(text);

    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Extract(path));
    double sum = 0;
    for (int i = 0; i < kStreams; i += 1)
        sum += data->InvokeMethod<double>(extraction::kDispMassFlow, "S" + std::to_string(i));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    extrabridge::SetCallLogEnabled(true);
    // 1 + 2 + ... + 100000 is 5,000,050,000. The partial sums are whole numbers far below 2^53, so
    // a double holds them exactly and plain equality is enough.
    EXPECT_EQ(sum, double(kStreams) * (kStreams + 1) / 2);
    // A scan per lookup would take minutes here; hashed lookups take well under a second.
    EXPECT_LT(seconds, 20.0);
}

TEST(CaseLoader, ReservedSectionsAreKeptAsWritten) {
    auto loaded = extrabridge::ParseCaseText(
        R"({"format": 1, "units": [{"name": "E-1", "type": "HX2SIDE",
            "energy": {"fromSimulation": true}, "productOf": {"S1": "S2"}}]})",
        "inline.json");
    // Asserted before data is dereferenced below; on failure the error text is printed as the
    // reason.
    ASSERT_TRUE(loaded.data) << loaded.error;
    const auto& unit = loaded.data->units.at(0);
    EXPECT_TRUE(unit.energyFromSimulation);
    // The JSON object {"S1": "S2"} becomes a list of key and value pairs.
    EXPECT_EQ(unit.productOf.at(0), std::make_pair(std::string("S1"), std::string("S2")));
    // FindUnit answers the address of the element in units, not of a copy, and null for an unknown
    // name.
    EXPECT_EQ(loaded.data->FindUnit("E-1"), &unit);
    EXPECT_EQ(loaded.data->FindUnit("E-2"), nullptr);
}

// The streams of a case are read straight from the text; a byte-order mark sends the same file
// through the document reader instead. Both must give the same data, field by field.
TEST(CaseLoader, StreamsReadTheSameOnTheFastAndTheFullPath) {
    const std::string text = R"({"format": 1, "components": ["A", "B"],
        "units": [{"name": "U\u00e41", "type": "HX2SIDE"}],
        "streams": [
          {"class": "MATERIALSTREAM", "name": "S\u00e41", "temperature": 300, "pressure": -5,
           "vapourFraction": 0.25, "molecularWeight": 18446744073709551615, "massFlow": 1e-3,
           "massEnthalpy": -1.5e7, "composition": [0.5, 5e-1], "from": "U\u00e41", "to": "",
           "vapour": {"density": 1.5, "viscosity": 2e-5}, "liquid": {"thermalConductivity": 0.6}},
          {"name": "Q\"1", "class": "HEATSTREAM", "duty": -9007199254740993},
          {"name": "W/1", "class": "PUREWATER", "to": "U\u00e41"}
        ]})";
    auto fast = extrabridge::ParseCaseText(text, "fast.json");
    auto full = extrabridge::ParseCaseText("\xEF\xBB\xBF" + text, "full.json");
    ASSERT_TRUE(fast.data) << fast.error;
    ASSERT_TRUE(full.data) << full.error;
    // Puts a stream into one text, so that a single comparison covers its fields and a failure
    // prints both sides. Numbers are written with six decimals, 2e-5 as 0.000020, and two NaN
    // values would match as text, which == does not allow.
    auto describe = [](const extrabridge::StreamData& s) {
        std::string out = s.name + "|" + s.streamClass + "|" + s.from + "|" + s.to + "|";
        for (double v : {s.temperature, s.pressure, s.vapourFraction, s.molecularWeight, s.massFlow,
                         s.massEnthalpy, s.duty})
            out += std::to_string(v) + ",";
        out += s.hasComposition ? "composition:" : "none:";
        for (double v : s.composition) out += std::to_string(v) + ",";
        for (double v : s.phases.values) out += std::to_string(v) + ",";
        return out;
    };
    ASSERT_EQ(fast.data->streams.size(), 3u);
    ASSERT_EQ(full.data->streams.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(describe(fast.data->streams[i]), describe(full.data->streams[i]));
        // Comparing addresses shows that the lookup leads to the element stored in streams and not
        // to a copy.
        EXPECT_EQ(fast.data->FindStream(fast.data->streams[i].name), &fast.data->streams[i]);
    }
    const extrabridge::StreamData& s = fast.data->streams[0];
    // The literal is split because a hex escape takes in the hex digits that follow it: "\xA41"
    // would be read as one escape.
    EXPECT_EQ(s.name,
              "S\xC3\xA4"
              "1");
    EXPECT_EQ(s.composition, (std::vector<double>{0.5, 0.5}));
    // Both phases share one flat array, so these two lines pin the position of a property as well
    // as its number.
    EXPECT_EQ(s.phases.values[1], 2e-5);  // vapour viscosity
    EXPECT_EQ(s.phases.values[4], 0.6);   // liquid thermal conductivity
    // -(2^53 + 1) has no exact double. The literal is rounded to -9007199254740992, just as the
    // parsed number has to be, so equality holds.
    EXPECT_EQ(fast.data->streams[1].duty, -9007199254740993.0);
    // W/1 was written without a "composition", and the flag tells that apart from a list that was
    // given.
    EXPECT_FALSE(fast.data->streams[2].hasComposition);
}

}  // namespace
