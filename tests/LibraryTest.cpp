// libkelvara through its C header only: every outcome as a value, the same answers as
// kelvara-report, memory and readers, and many inspections at once.
#include <kelvara/kelvara.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "samples/AviBuilder.h"
#include "tests/S3Store.h"
#include "tests/TempFile.h"

namespace {

using kelvara::samples::ByteWriter;
using kelvara::samples::FileLayout;
using kelvara::testing::TempFile;
using Bytes = std::vector<std::uint8_t>;

// Owns one kelvara_inspection and frees it with kelvara_free when the wrapper goes out of scope,
// so each test path releases its handle even after a failed ASSERT. Accessors that can return a
// null C string map it to std::nullopt, so tests can tell an absent text apart from an empty one.
struct Inspection {
    // The deleter is carried as a function pointer, so the wrapper can be moved but not copied,
    // and a null handle is never passed to the deleter.
    std::unique_ptr<kelvara_inspection, decltype(&kelvara_free)> handle;
    explicit Inspection(kelvara_inspection* made) : handle(made, &kelvara_free) {}
    // The handle is passed on as it stands, even when it is null.
    kelvara_outcome outcome() const { return kelvara_outcome_of(handle.get()); }
    std::optional<std::string> message() const { return Text(kelvara_message(handle.get())); }
    std::optional<std::string> reason() const { return Text(kelvara_reason(handle.get())); }
    std::optional<std::string> report() const { return Text(kelvara_report_text(handle.get())); }
    // Unlike the other accessors, this one builds a std::string directly, so it expects the
    // library to return a string here.
    std::string json() const { return kelvara_json(handle.get()); }
    // Shared by the accessors: a null pointer becomes std::nullopt, and anything else is copied
    // into a string, including an empty one.
    static std::optional<std::string> Text(const char* text) {
        return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    }
};

// The result of one kelvara-report run. A status of -1 means the command could not be started or
// did not exit normally.
struct ToolRun {
    int status = -1;
    std::string out;
};

// kelvara-report as a user runs it; the fixtures' paths need no quoting.
ToolRun RunTool(const std::string& arguments) {
    // Standard error is sent to /dev/null, so out holds only what the tool writes to standard
    // output. That stream is what the tests compare byte for byte.
    const std::string command = std::string(KELVARA_REPORT_PATH) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ToolRun run;
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Reads until fread returns 0 and appends exactly the number of bytes received, so output with
    // embedded zero bytes is kept whole.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, got);
    const int status = ::pclose(pipe);
    // The raw pclose status is decoded so that run.status matches a kelvara_outcome value. A run
    // ended by a signal becomes -1, which no outcome uses.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A RIFF header whose form type is WAVE and whose size is 4. It is valid RIFF but not AVI, and the
// tests expect KELVARA_NOT_AVI for it.
Bytes WaveFile() { return ByteWriter().Id("RIFF").U32(4).Id("WAVE").bytes(); }

// The header chain for one stream, then a JUNK chunk holding 4 zero bytes, then the stream list.
// The tests expect KELVARA_CORRUPTED for this layout.
Bytes JunkBeforeStreamList() {
    Bytes bytes = kelvara::samples::HeaderChain(1, 320, 240);
    bytes = kelvara::samples::Concat(std::move(bytes), ByteWriter().Id("JUNK").U32(4).Zeros(4).bytes());
    return kelvara::samples::Concat(std::move(bytes),
                                    kelvara::samples::StreamList(kelvara::samples::VideoStream("DIB ", 25, 1, 0)));
}

// An avih size of -1000: skipping the rest of the chunk goes before the start of the file.
Bytes SeekBeforeStart() {
    // The header chain is built with zero streams, and the avih size field is then overwritten.
    Bytes bytes = kelvara::samples::HeaderChain(0, 320, 240);
    // Read as a signed 32-bit value, 0xFFFFFC18 is -1000.
    const std::uint32_t size = 0xFFFFFC18;
    // Writes the size least significant byte first: offsets 28 to 31 receive 0x18, 0xFC, 0xFF and
    // 0xFF. at() throws if the chain is shorter than 32 bytes.
    for (int i = 0; i < 4; ++i) bytes.at(28 + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

// A well-formed file with a named XVID video stream (rate 25, scale 1, length 250), one
// two-channel 44100 Hz audio stream, an INAM info entry and a 64-byte movi payload. The tests
// expect KELVARA_OK for it.
Bytes RichAvi() {
    FileLayout layout;
    kelvara::samples::StreamLayout video = kelvara::samples::VideoStream("XVID", 25, 1, 250);
    video.name = "Main video";
    layout.streams = {video, kelvara::samples::AudioStream(0x0055, 2, 44100)};
    layout.info = {{"INAM", "A title"}};
    layout.moviPayload = 64;
    return kelvara::samples::BuildAvi(layout);
}

// One fixture of each outcome, on disk.
struct Fixtures {
    // Each TempFile holds its bytes on disk for the lifetime of the Fixtures.
    TempFile ok{kelvara::samples::TwoStreamExampleAvi()};
    TempFile rich{RichAvi()};
    TempFile wave{WaveFile()};
    TempFile junk{JunkBeforeStreamList()};
    TempFile seek{SeekBeforeStart()};
    // Members are initialised in declaration order, so ok already has its path when folder and
    // fifo are derived from it. A directory must be refused with KELVARA_CANT_OPEN.
    std::string folder = std::filesystem::path(ok.path()).parent_path().string();
    // The FIFO sits next to the ok file. It is created in the constructor and unlinked in the
    // destructor, so each Fixtures leaves no FIFO behind.
    std::string fifo = ok.path() + ".fifo";
    Fixtures() { ::mkfifo(fifo.c_str(), 0600); }
    ~Fixtures() { ::unlink(fifo.c_str()); }

    // One path paired with the outcome the library and the tool must both give for it.
    struct Case {
        std::string path;
        kelvara_outcome outcome;
    };
    // The order is relied on elsewhere: the threading test reads expected[5] as the missing folder
    // and expected[6] as the directory. Inserting a case before those entries shifts both indexes.
    std::vector<Case> Cases() const {
        return {{ok.path(), KELVARA_OK},
                {rich.path(), KELVARA_OK},
                {wave.path(), KELVARA_NOT_AVI},
                {junk.path(), KELVARA_CORRUPTED},
                {seek.path(), KELVARA_READ_ERROR},
                {"/nonexistent-kelvara-folder/clip.avi", KELVARA_CANT_OPEN},
                {folder, KELVARA_CANT_OPEN},
                {fifo, KELVARA_CANT_OPEN},
                {"/dev/zero", KELVARA_CANT_OPEN}};
    }
};

// s3:// and http(s):// addresses through kelvara_inspect_address, answering as the file's local
// copy does; kelvara_inspect_path never reaches the network; a prefix lists page by page.
TEST(LibraryTest, AddressesAnswerAsTheirLocalCopyAndPathsStayLocal) {
    kelvara::testing::ForgetProxies();
    // The clips under this scratch folder become the objects that the test store serves and lists.
    kelvara::testing::ScratchDir upload;
    std::filesystem::create_directories(upload.path() / "clips");
    const std::string local = (upload.path() / "clips/a.avi").string();
    kelvara::samples::WriteFile(local, kelvara::samples::TwoStreamExampleAvi());
    kelvara::samples::WriteFile((upload.path() / "clips/b.AVI").string(), kelvara::samples::TwoStreamExampleAvi());
    // The listing at the end expects a.avi and b.AVI but not notes.txt. The upper-case extension
    // is still listed, and the non-AVI name is left out.
    kelvara::samples::WriteFile((upload.path() / "clips/notes.txt").string(), {1, 2, 3});
    // The environment below is set before any address call, so every address lookup in this test
    // uses this store's endpoint and keys.
    kelvara::testing::S3Store store(upload.path());
    ::setenv("HOME", upload.path().c_str(), 1);
    ::setenv("AWS_ENDPOINT_URL", store.Endpoint().c_str(), 1);
    ::setenv("AWS_ACCESS_KEY_ID", kelvara::testing::S3Store::kKeyId, 1);
    ::setenv("AWS_SECRET_ACCESS_KEY", kelvara::testing::S3Store::kSecret, 1);

    // The local copy's answer is the reference that both remote forms are compared against.
    const Inspection copy(kelvara_inspect_path(local.c_str(), KELVARA_FACTS));
    ASSERT_EQ(copy.outcome(), KELVARA_OK);
    for (const std::string& address : {std::string("s3://media/clips/a.avi"), store.Backend() + "/media/clips/a.avi"}) {
        SCOPED_TRACE(address);
        const Inspection remote(kelvara_inspect_address(address.c_str(), KELVARA_FACTS));
        ASSERT_EQ(remote.outcome(), KELVARA_OK) << remote.reason().value_or("");
        EXPECT_EQ(remote.report(), copy.report());
        // The JSON may differ only in the path. find returns the first occurrence, and replace
        // throws std::out_of_range if the local path is absent from the JSON.
        std::string expected = copy.json();
        expected.replace(expected.find(local), local.size(), address);
        EXPECT_EQ(remote.json(), expected);
        // The inspection keeps the address exactly as it was given, not a local or resolved path.
        EXPECT_EQ(std::string(kelvara_path(remote.handle.get())), address);
        // The path function reads only local files: the address is a name that no folder has.
        const Inspection asPath(kelvara_inspect_path(address.c_str(), 0));
        EXPECT_EQ(asPath.outcome(), KELVARA_CANT_OPEN);
        EXPECT_EQ(asPath.reason(), "No such file or directory");
    }
    // A key the store does not have gives KELVARA_CANT_OPEN, and the reason carries the store's
    // NoSuchKey error code.
    const Inspection missing(kelvara_inspect_address("s3://media/clips/none.avi", 0));
    EXPECT_EQ(missing.outcome(), KELVARA_CANT_OPEN);
    EXPECT_NE(missing.reason().value_or("").find("NoSuchKey"), std::string::npos);
    // A plain filesystem path given to the address function is refused, and the reason points the
    // caller to kelvara_inspect_path.
    const Inspection notAnAddress(kelvara_inspect_address(local.c_str(), 0));
    EXPECT_EQ(notAnAddress.outcome(), KELVARA_CANT_OPEN);
    EXPECT_NE(notAnAddress.reason().value_or("").find("kelvara_inspect_path"), std::string::npos);

    std::vector<std::string> listed;
    // The callback returns nonzero to ask for more and 0 to stop. It stops once the vector holds
    // five entries. Starting empty, the two clips leave size at 2, so the listing runs to its end.
    const auto collect = [](void* context, const char* address) {
        static_cast<std::vector<std::string>*>(context)->push_back(address);
        return static_cast<int>(static_cast<std::vector<std::string>*>(context)->size() < 5);
    };
    // The buffer starts empty, so the streamed failure message is readable even when the call
    // writes nothing.
    char reason[256] = "";
    // A return of 0 means the listing ran to its end.
    EXPECT_EQ(kelvara_list_address("s3://media/clips/", collect, &listed, reason, sizeof reason), 0) << reason;
    EXPECT_EQ(listed, (std::vector<std::string>{"s3://media/clips/a.avi", "s3://media/clips/b.AVI"}));
    // With four entries already in place, the first address makes five, the callback returns 0,
    // and the listing stops early. That is reported as 1.
    listed.assign(4, "");
    EXPECT_EQ(kelvara_list_address("s3://media/clips/", collect, &listed, reason, sizeof reason), 1);
    // A bucket that does not exist fails with -1, and its reason holds NoSuchBucket.
    EXPECT_EQ(kelvara_list_address("s3://nosuchbucket/", collect, &listed, reason, sizeof reason), -1);
    EXPECT_NE(std::string(reason).find("NoSuchBucket"), std::string::npos) << reason;
    // A reason buffer of 4 bytes holds at most 3 characters and the terminator, so a longer reason
    // is cut off rather than overrunning the buffer.
    EXPECT_EQ(kelvara_list_address(local.c_str(), collect, &listed, reason, 4), -1);
    EXPECT_EQ(std::strlen(reason), 3u);
}

// What kelvara-report says for one path, to the byte: status, the text report and --json.
TEST(LibraryTest, EveryOutcomeIsAValueAndEveryAnswerIsTheTools) {
    // Holds one fixture per outcome, including the FIFO, for the duration of the loop.
    Fixtures files;
    for (const auto& [path, outcome] : files.Cases()) {
        SCOPED_TRACE(path);
        const Inspection inspection(kelvara_inspect_path(path.c_str(), KELVARA_FACTS));
        ASSERT_NE(inspection.handle, nullptr);
        EXPECT_EQ(inspection.outcome(), outcome);
        // The paths need no quoting, because the fixtures are made without spaces or shell
        // characters.
        const ToolRun text = RunTool("--color=never " + path);
        // The tool's exit status is the numeric value of the outcome, for example 0 for
        // KELVARA_OK.
        EXPECT_EQ(text.status, static_cast<int>(outcome));
        if (outcome == KELVARA_OK) {
            // A successful inspection's report text is exactly what the tool prints, and no error
            // message is set.
            EXPECT_EQ(inspection.report(), text.out);
            EXPECT_EQ(inspection.message(), std::nullopt);
        } else {
            // A failed inspection has no report, but its message is the value of the JSON
            // "outcome" key.
            EXPECT_EQ(inspection.report(), std::nullopt);
            ASSERT_TRUE(inspection.message().has_value());
            EXPECT_NE(inspection.json().find("\"outcome\": \"" + *inspection.message() + "\""), std::string::npos);
        }
        // The JSON matches the tool's --json output byte for byte, for both successes and
        // failures.
        EXPECT_EQ(inspection.json(), RunTool("--json " + path).out);
        // Without the flag every key is still there; what only the depth walk reads is null.
        const Inspection plain(kelvara_inspect_path(path.c_str(), 0));
        EXPECT_EQ(plain.outcome(), outcome);
        EXPECT_NE(plain.json().find("\"streamCount\": "), std::string::npos);
        EXPECT_NE(plain.json().find("\"index\": null"), std::string::npos);
        EXPECT_NE(plain.json().find("\"findings\": null"), std::string::npos);
        EXPECT_NE(plain.json().find("\"status\": " + std::to_string(outcome)), std::string::npos);
    }
    // The tool's --version output contains the library's version string.
    EXPECT_NE(RunTool("--version").out.find(kelvara_version()), std::string::npos);
}

// The fixed message and the system's own reason are separate fields. A missing path gives the
// errno text, /dev/null is refused as "not a regular file", and a null path gives
// KELVARA_CANT_OPEN.
TEST(LibraryTest, TheSystemsReasonComesBesideTheMessage) {
    const Inspection missing(kelvara_inspect_path("/nonexistent-kelvara-folder/clip.avi", 0));
    EXPECT_EQ(missing.message(), "Can't open the AVI file!");
    EXPECT_EQ(missing.reason(), "No such file or directory");
    const Inspection device(kelvara_inspect_path("/dev/null", 0));
    EXPECT_EQ(device.reason(), "not a regular file");
    const Inspection none(kelvara_inspect_path(nullptr, 0));
    EXPECT_EQ(none.outcome(), KELVARA_CANT_OPEN);
}

// Bytes in memory and through a reader: the path's answers, with "" for the path.
std::string WithoutPath(std::string json, const std::string& path) {
    const std::string key = "\"path\": \"" + path + "\"";
    const std::size_t at = json.find(key);
    if (at != std::string::npos) json.replace(at, key.size(), "\"path\": \"\"");
    return json;
}

// Serves a byte vector through the kelvara_reader callback and can inject one fault. bytes must
// outlive every inspection that uses the reader, and the MemoryReader must stay at the same
// address because Reader() hands out this.
struct MemoryReader {
    const Bytes* bytes;
    // None serves the bytes faithfully. Each other mode changes how reads at or past at behave,
    // except OneByteAtATime, which ignores at.
    enum class Fault { None, OneByteAtATime, FailsAt, GivesMore, EndsEarly } fault = Fault::None;
    std::uint64_t at = 0;  // where the fault strikes

    // FailsAt returns -1 for any read whose end passes at. With at 100, a read of 16 bytes at
    // offset 90 fails, but a read of 100 bytes at offset 0 is served. GivesMore instead claims
    // length + 1 bytes.
    static std::int64_t ReadAt(void* user, std::uint64_t offset, void* buffer, std::size_t length) {
        const auto& self = *static_cast<MemoryReader*>(user);
        const std::uint64_t size = self.bytes->size();
        if (self.fault == Fault::FailsAt && offset + length > self.at) return -1;
        if (self.fault == Fault::GivesMore && offset + length > self.at) return static_cast<std::int64_t>(length) + 1;
        // EndsEarly serves only the first at bytes while Reader() still reports the full size, so
        // the library sees end of data before the declared size.
        const std::uint64_t end = self.fault == Fault::EndsEarly ? std::min(size, self.at) : size;
        // A read at or past the end gives 0 bytes rather than an error.
        if (offset >= end) return 0;
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(length, end - offset));
        // The count is capped at one byte per call, so the library must keep calling until it has
        // the bytes it needs.
        if (self.fault == Fault::OneByteAtATime) count = std::min<std::size_t>(count, 1);
        std::memcpy(buffer, self.bytes->data() + offset, count);
        return static_cast<std::int64_t>(count);
    }
    // The fields are the context pointer, the total size and the read callback, in the order the
    // later {nullptr, 10, nullptr} literal also uses.
    kelvara_reader Reader() { return {this, bytes->size(), &ReadAt}; }
};

TEST(LibraryTest, MemoryAndReadersAnswerAsThePathDoes) {
    // The empty byte vector is an input too. Zero bytes must read as KELVARA_NOT_AVI, not as an
    // error.
    const std::vector<std::pair<Bytes, kelvara_outcome>> inputs = {{kelvara::samples::TwoStreamExampleAvi(), KELVARA_OK},
                                                                   {RichAvi(), KELVARA_OK},
                                                                   {WaveFile(), KELVARA_NOT_AVI},
                                                                   {JunkBeforeStreamList(), KELVARA_CORRUPTED},
                                                                   {SeekBeforeStart(), KELVARA_READ_ERROR},
                                                                   {Bytes(), KELVARA_NOT_AVI}};
    for (const auto& [bytes, outcome] : inputs) {
        // The byte count identifies the failing input, because each input has a different size.
        SCOPED_TRACE(bytes.size());
        TempFile file(bytes);
        const Inspection byPath(kelvara_inspect_path(file.path().c_str(), KELVARA_FACTS));
        const Inspection inMemory(kelvara_inspect_memory(bytes.data(), bytes.size(), KELVARA_FACTS));
        // The reader delivers one byte per call, so any place that assumes a full read would give
        // a different answer.
        MemoryReader source{&bytes, MemoryReader::Fault::OneByteAtATime};
        const kelvara_reader reader = source.Reader();
        const Inspection throughReader(kelvara_inspect_reader(&reader, KELVARA_FACTS));
        for (const Inspection* other : {&inMemory, &throughReader}) {
            EXPECT_EQ(other->outcome(), outcome);
            EXPECT_EQ(other->report(), byPath.report());
            EXPECT_EQ(other->message(), byPath.message());
            // The JSON is compared only for successes. For those, the only expected difference is
            // the path, which is empty for memory and readers.
            if (outcome == KELVARA_OK) {
                EXPECT_EQ(other->json(), WithoutPath(byPath.json(), file.path()));
            }
        }
    }
    // A null pointer with size 0 is treated as empty data. A null pointer with a nonzero size is
    // refused with "no data" in the next test.
    const Inspection empty(kelvara_inspect_memory(nullptr, 0, 0));
    EXPECT_EQ(empty.outcome(), KELVARA_NOT_AVI);
}

// Each fault is placed either at the very first read or at offset 100, which lies inside the
// stream lists.
TEST(LibraryTest, AReaderThatFailsOrLiesIsAReadError) {
    const Bytes bytes = RichAvi();
    using Fault = MemoryReader::Fault;
    const struct {
        const char* name;
        Fault fault;
        std::uint64_t at;
    } cases[] = {
        {"fails at the start", Fault::FailsAt, 0},
        {"fails inside the stream lists", Fault::FailsAt, 100},
        {"gives more than asked", Fault::GivesMore, 0},
        {"gives more inside the stream lists", Fault::GivesMore, 100},
        {"ends before its size", Fault::EndsEarly, 100},
    };
    // Every fault, whether failing, overdelivering or ending early, gives the same
    // KELVARA_READ_ERROR message, no report, and the JSON code "read-error".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReader source{&bytes, c.fault, c.at};
        const kelvara_reader reader = source.Reader();
        const Inspection inspection(kelvara_inspect_reader(&reader, KELVARA_FACTS));
        ASSERT_NE(inspection.handle, nullptr);
        EXPECT_EQ(inspection.outcome(), KELVARA_READ_ERROR);
        EXPECT_EQ(inspection.message(), "The file can't be read!");
        EXPECT_EQ(inspection.report(), std::nullopt);
        EXPECT_NE(inspection.json().find("\"code\": \"read-error\""), std::string::npos);
    }
    // A null reader, or a reader with no read function, is refused before any read, with
    // KELVARA_CANT_OPEN.
    const Inspection none(kelvara_inspect_reader(nullptr, 0));
    EXPECT_EQ(none.outcome(), KELVARA_CANT_OPEN);
    kelvara_reader noFunction{nullptr, 10, nullptr};
    EXPECT_EQ(Inspection(kelvara_inspect_reader(&noFunction, 0)).outcome(), KELVARA_CANT_OPEN);
}

// A FourCC as the JSON writes it ("XVID", "\\x00" for a byte that is not printable) back to
// the little-endian number the file holds.
std::uint32_t FourCCOf(const std::string& text) {
    std::uint32_t value = 0;
    int shift = 0;
    for (std::size_t i = 0; i < text.size() && shift < 32; ++i, shift += 8) {
        std::uint32_t byte = static_cast<unsigned char>(text[i]);
        // The four characters of the escape stand for one byte. i += 3 plus the loop's ++i skips
        // past all four. In "DIV\x00" the escape gives the high byte 0.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            byte = static_cast<std::uint32_t>(std::stoul(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        }
        value |= byte << shift;
    }
    return value;
}

// Null in the JSON is the field's unknown value in C.
double NumberOr(const nlohmann::json& value, double unknown) { return value.is_null() ? unknown : value.get<double>(); }
// A null C string and a JSON null both become std::nullopt, so the two sides compare directly.
std::optional<std::string> TextOf(const char* text) { return text != nullptr ? std::optional<std::string>(text) : std::nullopt; }
std::optional<std::string> TextOf(const nlohmann::json& value) {
    return value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
}

// Every field of every typed stream, against the JSON of the same inspection.
void ExpectStreamsAsTheJson(const kelvara_inspection* inspection, std::optional<std::uint16_t> subFormat) {
    const nlohmann::json json = nlohmann::json::parse(kelvara_json(inspection));
    // A failed inspection may have no "streams" key, and that counts as zero streams.
    const nlohmann::json streams = json.value("streams", nlohmann::json::array());
    ASSERT_EQ(kelvara_stream_count(inspection), streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        SCOPED_TRACE("stream " + std::to_string(i + 1));
        const nlohmann::json& want = streams[i];
        const kelvara_stream* got = kelvara_stream_at(inspection, i);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(kelvara_stream_at(inspection, i), got);  // the same struct at every call
        // struct_size records the size of the struct as this build sees it.
        EXPECT_EQ(got->struct_size, sizeof(kelvara_stream));
        const bool video = want["kind"] == "video";
        EXPECT_EQ(got->kind, video ? KELVARA_VIDEO : KELVARA_AUDIO);
        EXPECT_EQ(got->number, want["number"].get<unsigned>());
        const nlohmann::json& header = want["streamHeader"];
        EXPECT_EQ(got->handler, FourCCOf(header["handler"]));
        EXPECT_EQ(got->rate, header["rate"].get<std::uint32_t>());
        EXPECT_EQ(got->scale, header["scale"].get<std::uint32_t>());
        EXPECT_EQ(TextOf(got->codec_name), TextOf(want["compression"]));
        EXPECT_EQ(TextOf(got->codec_company), want["company"].get<std::string>());
        EXPECT_EQ(TextOf(got->catalogue), TextOf(want["catalogue"]));
        EXPECT_EQ(TextOf(got->name), TextOf(want["name"]));
        const double seconds = NumberOr(want["durationSeconds"], NAN);
        // NaN never equals itself, so two unknown values are accepted by testing isnan on both
        // sides.
        EXPECT_TRUE(got->seconds == seconds || (std::isnan(got->seconds) && std::isnan(seconds))) << got->seconds;
        // bitRate may be missing or null, and either case must appear as -1 in the struct.
        EXPECT_EQ(got->bit_rate, want.contains("bitRate") && !want["bitRate"].is_null() ? want["bitRate"].get<std::int64_t>() : -1);
        const nlohmann::json& format = want["format"];
        EXPECT_EQ(TextOf(got->format_id), format.is_null() ? std::optional<std::string>() : TextOf(format["id"]));
        EXPECT_EQ(TextOf(got->format_name), format.is_null() ? std::optional<std::string>() : TextOf(format["name"]));
        // has_headers is 1 exactly when the JSON carries a streamHeader object.
        EXPECT_EQ(got->has_headers, header.is_null() ? 0 : 1);
        const nlohmann::json& bitmap = want["bitmapHeader"];
        // Without a bitmap header, both bitmap dimensions read as 0.
        EXPECT_EQ(got->bitmap_width, bitmap.is_null() ? 0 : bitmap["width"].get<std::int32_t>());
        EXPECT_EQ(got->bitmap_height, bitmap.is_null() ? 0 : bitmap["height"].get<std::int32_t>());
        if (video) {
            EXPECT_EQ(got->codec_tag, FourCCOf(want["bitmapHeader"]["compression"]));
            EXPECT_EQ(got->width, want["frameWidth"].get<std::int32_t>());
            EXPECT_EQ(got->height, want["frameHeight"].get<std::int32_t>());
            const double fps = NumberOr(want["frameRate"], NAN);
            EXPECT_TRUE(got->frames_per_second == fps || (std::isnan(got->frames_per_second) && std::isnan(fps)))
                << got->frames_per_second;
            // A video stream leaves the audio fields at 0.
            EXPECT_EQ(got->sample_rate, 0u);
            EXPECT_EQ(got->channels, 0u);
            EXPECT_EQ(got->bits_per_sample, 0u);
        } else {
            const nlohmann::json& wave = want["waveFormat"];
            const std::uint32_t tag = wave["formatTag"];
            // For extensible audio the struct's codec tag is the sub format, for example 0x0003
            // instead of 0xFFFE, while the JSON keeps the outer tag.
            EXPECT_EQ(got->codec_tag, tag == 0xFFFE && subFormat ? *subFormat : tag);
            EXPECT_EQ(got->sample_rate, want["samplingRate"].get<std::uint32_t>());
            EXPECT_EQ(got->channels, want["channels"].get<std::uint16_t>());
            EXPECT_EQ(got->bits_per_sample, wave["bitsPerSample"].get<std::uint16_t>());
            EXPECT_EQ(got->width, 0);
            EXPECT_EQ(got->height, 0);
            // An audio stream has width and height 0 and an unknown frame rate.
            EXPECT_TRUE(std::isnan(got->frames_per_second));
        }
    }
    // Any index at or past the count, up to SIZE_MAX, gives a null pointer rather than reading out
    // of range.
    EXPECT_EQ(kelvara_stream_at(inspection, streams.size()), nullptr);
    EXPECT_EQ(kelvara_stream_at(inspection, SIZE_MAX), nullptr);

    // The file's own values, each as its key.
    const auto integerOr = [&](const char* key) { return json[key].is_null() ? -1 : json[key].get<std::int64_t>(); };
    EXPECT_EQ(kelvara_file_size(inspection), integerOr("fileSize"));
    EXPECT_EQ(kelvara_declared_stream_count(inspection), integerOr("streamCount"));
    EXPECT_EQ(kelvara_bit_rate(inspection), integerOr("fileBitRate"));
    const double seconds = NumberOr(json["durationSeconds"], NAN);
    EXPECT_TRUE(kelvara_seconds(inspection) == seconds || (std::isnan(kelvara_seconds(inspection)) && std::isnan(seconds)));
    EXPECT_EQ(TextOf(kelvara_time(inspection)), TextOf(json["time"]));
    // findings is null when the depth walk did not run, and that counts as zero findings.
    const nlohmann::json findings = json["findings"].is_null() ? nlohmann::json::array() : json["findings"];
    ASSERT_EQ(kelvara_finding_count(inspection), findings.size());
    for (std::size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(TextOf(kelvara_finding_id(inspection, i)), TextOf(findings[i]["code"]));
        EXPECT_EQ(TextOf(kelvara_finding_text(inspection, i)), TextOf(findings[i]["message"]));
    }
    EXPECT_EQ(kelvara_finding_id(inspection, findings.size()), nullptr);
}

// A DIV3 video stream with rate 25, scale 0 and 100 frames, plus six-channel 48000 Hz audio tagged
// 0xFFFE with sub format 0x0003. Whatever the JSON gives for the zero scale, the struct must match
// it.
Bytes ExtensibleAndZeroScale() {
    FileLayout layout;
    kelvara::samples::StreamLayout surround = kelvara::samples::AudioStream(0xFFFE, 6, 48000);
    surround.subFormatTag = 0x0003;
    layout.streams = {kelvara::samples::VideoStream("DIV3", 25, 0, 100), surround};
    return kelvara::samples::BuildAvi(layout);
}

// A single audio stream with length 96000 and the name "Commentary", and no video stream at all.
Bytes AudioOnly() {
    FileLayout layout;
    kelvara::samples::StreamLayout audio = kelvara::samples::AudioStream(0x0001, 2, 48000);
    audio.length = 96000;
    audio.name = "Commentary";
    layout.streams = {audio};
    return kelvara::samples::BuildAvi(layout);
}

TEST(LibraryTest, EveryFieldOfEveryStreamIsTheJsons) {
    const struct {
        const char* name;
        Bytes bytes;
        kelvara_outcome outcome;
        std::size_t streams;
        std::optional<std::uint16_t> subFormat;  // of a WAVE_FORMAT_EXTENSIBLE stream
    } cases[] = {
        {"video, audio and a stream name", RichAvi(), KELVARA_OK, 2, std::nullopt},
        {"the report's example", kelvara::samples::TwoStreamExampleAvi(), KELVARA_OK, 2, std::nullopt},
        {"extensible audio and a zero scale", ExtensibleAndZeroScale(), KELVARA_OK, 2, 0x0003},
        {"audio only", AudioOnly(), KELVARA_OK, 1, std::nullopt},
        {"not AVI", WaveFile(), KELVARA_NOT_AVI, 0, std::nullopt},
        {"corrupted", JunkBeforeStreamList(), KELVARA_CORRUPTED, 0, std::nullopt},
    };
    // Failed inspections are checked too: they must report zero streams and keep every getter
    // consistent with their JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Inspection inspection(kelvara_inspect_memory(c.bytes.data(), c.bytes.size(), KELVARA_FACTS));
        ASSERT_NE(inspection.handle, nullptr);
        EXPECT_EQ(inspection.outcome(), c.outcome);
        EXPECT_EQ(kelvara_stream_count(inspection.handle.get()), c.streams);
        ExpectStreamsAsTheJson(inspection.handle.get(), c.subFormat);
    }
    // A null inspection gives a count of 0 and a null stream.
    EXPECT_EQ(kelvara_stream_count(nullptr), 0u);
    EXPECT_EQ(kelvara_stream_at(nullptr, 0), nullptr);
}

// A caller's mistake is refused with a reason that names it, and a reader's own failure reads
// as the reader's words alone.
TEST(LibraryTest, MistakesAndAFailingReaderGiveAPlainReason) {
    // Both readers must outlive the inspections made in the cases array, because those inspections
    // are created while the array is initialised.
    const Bytes bytes = RichAvi();
    MemoryReader failing{&bytes, MemoryReader::Fault::FailsAt, 0};
    MemoryReader early{&bytes, MemoryReader::Fault::EndsEarly, 100};
    const kelvara_reader failingReader = failing.Reader(), earlyReader = early.Reader();
    // 1 << 5 | 1 << 31 is 0x80000020, which is exactly the hex value the refusal reason quotes.
    const unsigned unknown = 1u << 5 | 1u << 31;
    const struct {
        const char* name;
        kelvara_inspection* made;
        kelvara_outcome outcome;
        const char* reason;
    } cases[] = {
        {"no data but a size", kelvara_inspect_memory(nullptr, 16, KELVARA_FACTS), KELVARA_CANT_OPEN, "no data"},
        {"unknown flags, by path", kelvara_inspect_path("/nonexistent-kelvara-folder/clip.avi", KELVARA_FACTS | unknown),
         KELVARA_CANT_OPEN, "unknown flag bits 0x80000020"},
        {"unknown flags, in memory", kelvara_inspect_memory(bytes.data(), bytes.size(), unknown), KELVARA_CANT_OPEN,
         "unknown flag bits 0x80000020"},
        {"a failing reader", kelvara_inspect_reader(&failingReader, KELVARA_FACTS), KELVARA_READ_ERROR,
         "the reader failed"},
        {"a reader that ends early", kelvara_inspect_reader(&earlyReader, 0), KELVARA_READ_ERROR,
         "the reader ended before its size"},
    };
    // The inspections were all made while the array was initialised. Each one is freed here, when
    // its wrapper leaves the loop body.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Inspection inspection(c.made);
        EXPECT_EQ(inspection.outcome(), c.outcome);
        EXPECT_EQ(inspection.reason(), c.reason);
        // No failed inspection exposes any streams.
        EXPECT_EQ(kelvara_stream_count(inspection.handle.get()), 0u);
        // The JSON "reason" key carries the same text as the reason getter.
        EXPECT_EQ(nlohmann::json::parse(inspection.json())["reason"], c.reason);
    }
}

// Eight threads over the same files, by path and from memory, each answer checked against the
// one made alone: errors whose words come from the system (ENOENT, EISDIR) side by side.
TEST(LibraryTest, EightThreadsAtOnceGiveEveryAnswerAsOneThreadDoes) {
    Fixtures files;
    const std::vector<Fixtures::Case> cases = files.Cases();
    // The expected answers are the nine path cases followed by these three memory inputs, twelve
    // in all. Index i selects a path when i < cases.size(), and memory[i - cases.size()]
    // otherwise.
    const std::vector<Bytes> memory = {kelvara::samples::TwoStreamExampleAvi(), RichAvi(), SeekBeforeStart()};
    struct Answer {
        kelvara_outcome outcome;
        std::string json;
        std::optional<std::string> report, reason;
    };
    auto answer = [](kelvara_inspection* made) {
        const Inspection inspection(made);
        return Answer{inspection.outcome(), inspection.json(), inspection.report(), inspection.reason()};
    };
    std::vector<Answer> expected;
    // The reference answers are made on one thread before any worker starts, so the workers only
    // read expected.
    for (const auto& c : cases) expected.push_back(answer(kelvara_inspect_path(c.path.c_str(), KELVARA_FACTS)));
    for (const Bytes& bytes : memory) expected.push_back(answer(kelvara_inspect_memory(bytes.data(), bytes.size(), KELVARA_FACTS)));

    // Both counters are atomic because all eight threads increment them.
    std::atomic<int> wrong{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The lambda captures by reference, which is fine because every thread is joined before
        // cases, memory or expected go out of scope.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    // Each thread starts at its own offset, so thread 3 begins at index 3 and
                    // wraps around. Different inputs therefore run side by side at any moment.
                    const std::size_t i = (k + static_cast<std::size_t>(t)) % expected.size();  // each thread its own order
                    const Answer got = i < cases.size()
                                           ? answer(kelvara_inspect_path(cases[i].path.c_str(), KELVARA_FACTS))
                                           : answer(kelvara_inspect_memory(memory[i - cases.size()].data(),
                                                                           memory[i - cases.size()].size(), KELVARA_FACTS));
                    const Answer& want = expected[i];
                    // An answer counts as wrong if any of outcome, JSON, report or reason differs
                    // from the single-threaded one.
                    if (got.outcome != want.outcome || got.json != want.json || got.report != want.report ||
                        got.reason != want.reason) {
                        ++wrong;
                    }
                    ++done;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Confirms every inspection ran: 8 threads × 40 rounds × 12 answers = 3840.
    EXPECT_EQ(done.load(), 8 * 40 * static_cast<int>(expected.size()));
    // These two entries depend on the Cases() order: index 5 is the missing folder and index 6 is
    // the directory, whose errno texts must not get mixed up across threads.
    EXPECT_EQ(expected[5].reason, "No such file or directory");
    EXPECT_EQ(expected[6].reason, "Is a directory");
}

// A host that set a locale of its own (a decimal comma) still gets the report's "29.970", and
// keeps its locale.
TEST(LibraryTest, TheHostsLocaleChangesNoNumber) {
    // mkdtemp replaces the XXXXXX in place, so folder afterwards holds the real directory name.
    char folder[] = "/tmp/kelvara-locale-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string made = std::string("localedef -i de_DE -f UTF-8 ") + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
    // The && chain stops at the first failure: LOCPATH is set only if localedef succeeded, and the
    // locale is selected only from that folder.
    const bool haveLocale = std::system(made.c_str()) == 0 && ::setenv("LOCPATH", folder, 1) == 0 &&
                            std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // The folder is removed right away. The test relies on the locale already being loaded by
    // setlocale.
    std::filesystem::remove_all(folder);
    if (!haveLocale) GTEST_SKIP() << "no German locale could be made";
    char number[16];
    std::snprintf(number, sizeof number, "%.3f", 29.97);
    // Confirms that the decimal comma is in force before the library is called.
    EXPECT_STREQ(number, "29,970");  // the host's locale is in force
    const Bytes bytes = kelvara::samples::TwoStreamExampleAvi();
    const Inspection inspection(kelvara_inspect_memory(bytes.data(), bytes.size(), KELVARA_FACTS));
    ASSERT_TRUE(inspection.report().has_value());
    // The report still writes the frame rate with a point, whatever the host's LC_NUMERIC.
    EXPECT_NE(inspection.report()->find("\tFps:\t\t\t29.970\n"), std::string::npos) << *inspection.report();
    std::snprintf(number, sizeof number, "%.3f", 29.97);
    // After the inspection the host's locale is unchanged.
    EXPECT_STREQ(number, "29,970");
    // Restores the C numeric locale for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

namespace {

// Writes the TOML text to a temporary file with a .toml suffix, for kelvara_policy_load.
TempFile PolicyFile(const std::string& text) { return TempFile(Bytes(text.begin(), text.end()), ".toml"); }

}  // namespace

// The policy calls: a policy that cannot be used says why and checks nothing; one that loaded
// gives the verdict on an inspection's JSON, and none for a file that was not inspected.
TEST(LibraryTest, APolicyChecksAnInspectionsJson) {
    // The unknown field sits on the fifth line of the text, which is why the error is expected to
    // name ":5:".
    const TempFile broken = PolicyFile("name = \"p\"\n[[rule]]\nname = \"r\"\napplies = \"file\"\nfield = \"nope\"\npresent = true\n");
    kelvara_policy* unusable = kelvara_policy_load(broken.path().c_str());
    // Loading does not fail with a null pointer. It returns a handle that carries the error, and
    // that handle must still be freed.
    ASSERT_NE(unusable, nullptr);
    ASSERT_NE(kelvara_policy_error(unusable), nullptr);
    EXPECT_NE(std::string(kelvara_policy_error(unusable)).find(":5: rule 'r': unknown field 'nope' for file rules"),
              std::string::npos) << kelvara_policy_error(unusable);
    EXPECT_EQ(kelvara_policy_name(unusable), nullptr);
    // An unusable policy checks nothing, even for well-formed JSON.
    EXPECT_EQ(kelvara_policy_check(unusable, "{\"code\": \"ok\"}"), nullptr);
    kelvara_policy_free(unusable);
    // Passing null to the free function is accepted.
    kelvara_policy_free(nullptr);

    const TempFile rules = PolicyFile("name = \"p\"\n[[rule]]\nname = \"wide\"\napplies = \"video\"\n"
                                      "field = \"frameWidth\"\nat_least = 640\n");
    kelvara_policy* policy = kelvara_policy_load(rules.path().c_str());
    // A null error means the policy loaded.
    ASSERT_EQ(kelvara_policy_error(policy), nullptr);
    EXPECT_STREQ(kelvara_policy_name(policy), "p");
    FileLayout layout;
    layout.streams = {kelvara::samples::VideoStream("XVID", 25, 1, 25)};
    const Bytes file = kelvara::samples::BuildAvi(layout);
    kelvara_inspection* inspection = kelvara_inspect_memory(file.data(), file.size(), KELVARA_FACTS);
    // The check reads the inspection's JSON, so the inspection is freed only after the verdict has
    // been obtained.
    char* verdict = kelvara_policy_check(policy, kelvara_json(inspection));
    ASSERT_NE(verdict, nullptr);
    // The single video stream is 320 wide, below the rule's 640, so the verdict fails and names
    // stream 1, the field and the value.
    EXPECT_EQ(nlohmann::json::parse(verdict), nlohmann::json::parse(R"({"name": "p", "passed": false, "failures":
        [{"rule": "wide", "severity": "fail", "stream": 1, "field": "frameWidth", "value": 320}]})"));
    // The verdict is released with std::free, while the inspection has its own free function.
    std::free(verdict);
    kelvara_free(inspection);
    const Bytes text = {'n', 'o'};
    // Two bytes cannot be an AVI, so this inspection fails, and the policy must give no verdict on
    // its JSON.
    kelvara_inspection* failed = kelvara_inspect_memory(text.data(), text.size(), KELVARA_FACTS);
    EXPECT_EQ(kelvara_policy_check(policy, kelvara_json(failed)), nullptr);
    // Text that is not JSON, or a null pointer, also gives no verdict.
    EXPECT_EQ(kelvara_policy_check(policy, "not JSON"), nullptr);
    EXPECT_EQ(kelvara_policy_check(policy, nullptr), nullptr);
    kelvara_free(failed);
    kelvara_policy_free(policy);
}
