/*
 * Checks the game-record format from single bytes up to whole files: encoding, decoding, repair of
 * bad fields, safe replacement on disk, and the choice of file name and folder. Sample builders
 * make a header, a stay and a legal random game, which the tests write, damage at known offsets or
 * load into a board. The layout is 2844 fixed bytes (header, launch, room, table, two players)
 * followed by 64 bytes per move. Tests touching the disk work in a temporary folder, and the last
 * fixture also redirects process-wide settings that it must put back.
 */
#include "BoardFixtures.h"

#include "game/board/RecordFile.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/ExecutableDir.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

// Signed 32-bit fields of the record layouts, as the tests poke them.
void PutInt32(unsigned char* p, std::int32_t v)
{
    // The conversion to unsigned wraps modulo 2^32, so -1 is stored as four 0xFF bytes; the fields
    // are little-endian whatever the host's byte order.
    StoreLe32(p, static_cast<std::uint32_t>(v));
}
std::int32_t GetInt32(const unsigned char* p)
{
    return LoadLe32Signed(p);
}

// A fresh folder for one test, removed afterwards.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and tmpl
        // then holds the real name.
        std::string tmpl = (fs::temp_directory_path() / "qnbe-record-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed deletion from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, so callers compare sizes or contents to
    // notice it.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The stream closes when the function returns, so the bytes can be read back by path straight
    // afterwards.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

RecordHeader SampleHeader()
{
    unsigned char start[572] = {};
    // Listed in the order of the header words they feed, so the values show the mapping: 1004 goes
    // from 464 to header +36 and 1005 from 460 to +40. The last two pairs are deliberately not in
    // ascending order.
    const std::size_t offsets[8] = {124, 128, 452, 456, 464, 460, 444, 448};
    for (int i = 0; i < 8; ++i)
        PutInt32(start + offsets[i], 1000 + i);
    // Replaces the loop's 1001, which is no chair number; the decoder changes an out-of-range Red
    // chair, and the round trip would then differ.
    PutInt32(start + 128, 1); // the Red player's chair
    return MakeRecordHeader(start, sizeof start, LocalTime{2026, 12, 18, 20, 5, 9, 0, 5});
}

RecordStayInfo SampleStay()
{
    // Value-initialised because the layout test expects zero in each field that is not set here.
    // The chairs and counts below stay within the ranges the decoder accepts, so reading them back
    // leaves them unchanged.
    RecordStayInfo s{};
    s.launch.gameId = 11;
    GbkCopyField(s.launch.serverHost, sizeof s.launch.serverHost, "127.0.0.1");
    s.launch.chairNo = 1;
    s.launch.serverPort = 4321;
    GbkCopyField(s.launch.windowTitle, sizeof s.launch.windowTitle, Gbk(u8"中国象棋"));
    s.room.noticeRoomNo = 7;
    GbkCopyField(s.room.roomName, sizeof s.room.roomName, Gbk(u8"新手区"));
    s.room.optionsB = 0x20000000;
    s.room.roomListCount = 3;
    s.table.tableNo = 5;
    s.table.playerCount = 2;
    s.table.watcherCount = 9;
    s.players[0].userId = 100;
    GbkCopyField(s.players[0].userName, sizeof s.players[0].userName, Gbk(u8"红方"));
    GbkCopyField(s.players[0].levelTitle, sizeof s.players[0].levelTitle, Gbk(u8"棋手(一级)"));
    s.players[0].chairNo = 0;
    s.players[1].userId = 200;
    GbkCopyField(s.players[1].userName, sizeof s.players[1].userName, Gbk(u8"黑方"));
    GbkCopyField(s.players[1].levelTitle, sizeof s.players[1].levelTitle, Gbk(u8"大师"));
    s.players[1].chairNo = 1;
    // Set for one player only, so that swapped player records or a shifted field show up; it lands
    // at 2524 + 192 = 2716.
    GbkCopyField(s.players[1].watchText, sizeof s.players[1].watchText, "x");
    return s;
}

// A real game of `plies` random legal moves (fixed seed) as the board records it.
std::vector<MoveRecord> SampleMoves(int plies, unsigned seed = 3)
{
    // The fixed seed makes repeated calls return the same game within one build, so a test may
    // call this twice and compare files.
    CQiPan board = StartBoard();
    std::mt19937 rng(seed);
    while (board.GetMoveCount() < plies) {
        rules::BoardMoveList moves;
        // Red moves on even counts and Black on odd ones. If the side to move has no legal move
        // the game ends early, and the list is shorter than asked; a test that needs the exact
        // length has to assert it.
        int n = rules::GenerateLegalMoves(board.Pieces(), board.GetMoveCount() % 2 ? kBlack : kRed, moves);
        if (n == 0)
            break;
        rules::BoardMove m = moves[std::uniform_int_distribution<int>(0, n - 1)(rng)];
        // Squares are numbered row * 9 + column, so 67 splits into row 7, column 4.
        Play(board, m.from / 9, m.from % 9, m.to / 9, m.to % 9);
    }
    return board.MoveList;
}

bool SameBytes(const void* a, const void* b, std::size_t n)
{
    // Compares raw memory, padding included, which suits structs that are stored in the file as
    // they lie in memory.
    return std::memcmp(a, b, n) == 0;
}

// Builds the whole expected image by hand instead of using the decoder, so an error shared by
// writer and reader cannot hide.
TEST(RecordFile, WrittenFileHasTheFixedLayout)
{
    TempDir dir;
    RecordHeader header = SampleHeader();
    RecordStayInfo stay = SampleStay();
    CQiPan board = StartBoard();
    Play(board, 7, 7, 7, 4);
    Play(board, 0, 7, 2, 6);
    // Gives the time word at +8 of the first move a known nonzero value; the second move's stays
    // 0.
    board.MoveList[0].timeUsed = 3500;
    std::string path = dir / "game.pjv";
    ASSERT_TRUE(WriteRecordFile(path, header, stay, board.MoveList));
    std::vector<unsigned char> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 2844u + 128u);

    // The expected bytes, set at their offsets into zeros.
    std::vector<unsigned char> expected(2844 + 128, 0);
    // Eight bytes are copied: the seven characters and their terminating NUL.
    std::memcpy(expected.data(), "LKWXQZY", 8);
    // Words missing from this table are expected to be zero, such as the second move's time at
    // 2908 + 8 = 2916. The clock time 20:05:09 is packed as 20 * 10000 + 5 * 100 + 9 = 200509.
    // Within a move, the origin is at +12 and +16, the destination at +20 and +24, the flags at
    // +28 and the four chased slots from +32.
    const std::pair<std::size_t, std::int32_t> words[] =
        {
            {8, 20261218}, {12, 200509},       {16, 1000},   {20, 0},      {24, 1},
            {28, 1002},    {32, 1003},         {36, 1004},   {40, 1005},   {44, 1006},
            {48, 1007},    {1356, 11},         {1412, 1},    {1424, 4321}, // launch: game id, chair, port
            {1596, 7},     {1876, 0x20000000}, {1912, 3},                  // room: notice room, options B, list count
            {2028, 5},     {2036, 2},          {2040, 9},                  // table
            {2204, 100},   {2348, 0},          {2524, 200},  {2668, 1},    // players: user ids and chairs
            {2844, 6},     {2848, -1},         {2852, 3500}, {2856, 7},    {2860, 7},
            {2864, 7},     {2868, 4},          {2872, 0},    {2876, 18},   {2880, -1},
            {2884, -1},    {2888, -1}, // first move: cannon 7,7 -> 7,4, chasing the pawn 3,4
            {2908, 24},    {2912, -1},         {2920, 0},    {2924, 7},    {2928, 2},
            {2932, 6},     {2940, -1},         {2944, -1},   {2948, -1},   {2952, -1},
        };
    for (auto [offset, value] : words)
        PutInt32(expected.data() + offset, value);
    // No NUL is copied, since the buffer is already zero after the text.
    auto text = [&](std::size_t offset, const std::string& s) {
        std::memcpy(expected.data() + offset, s.data(), s.size());
    };
    text(1360, "127.0.0.1");
    text(1456, Gbk(u8"中国象棋"));
    text(1604, Gbk(u8"新手区"));
    text(2224, Gbk(u8"红方"));
    text(2292, Gbk(u8"棋手(一级)"));
    text(2544, Gbk(u8"黑方"));
    text(2612, Gbk(u8"大师"));
    text(2716, "x");
    // The notation sits at +48 of its move: 2844 + 48 = 2892, and 2908 + 48 = 2956 for the next
    // one.
    text(2892, Gbk(u8"炮二平五"));
    text(2956, Gbk(u8"马8 进7 "));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], expected[i]) << "offset " << i;
    // The records of the stay are written byte for byte as the application holds them.
    EXPECT_TRUE(SameBytes(bytes.data() + 1356, &stay.launch, 228));
    // Each block starts where the previous one ends: 1356 + 228 = 1584, and 1584 + 444 = 2028,
    // where the table begins.
    EXPECT_TRUE(SameBytes(bytes.data() + 1584, &stay.room, 444));
    EXPECT_TRUE(SameBytes(bytes.data() + 2204, &stay.players[0], 320));
    EXPECT_TRUE(SameBytes(bytes.data() + 2524, &stay.players[1], 320));
}

// Checks the round trip through the board's own loader, then the way back from the header to the
// start info it was made from.
TEST(RecordFile, ReadBackGivesWhatWasWritten)
{
    TempDir dir;
    RecordHeader header = SampleHeader();
    RecordStayInfo stay = SampleStay();
    std::vector<MoveRecord> moves = SampleMoves(120);
    ASSERT_EQ(moves.size(), 120u);
    std::string path = dir / "game.pjv";
    ASSERT_TRUE(WriteRecordFile(path, header, stay, moves));

    CQiPan board = StartBoard();
    RecordLoadResult result;
    RecordStayInfo read{};
    ASSERT_TRUE(board.ReadRecordFile(path, &result, &read));
    EXPECT_EQ(result.error, RecordError::None);
    EXPECT_EQ(result.movesKept, 120);
    EXPECT_TRUE(SameBytes(&board.LoadedHeader, &header, sizeof header));
    // Byte equality holds because the sample has terminated texts and values in range; the decoder
    // would rewrite others.
    EXPECT_TRUE(SameBytes(&read, &stay, sizeof stay));
    ASSERT_EQ(board.LoadedMoves.size(), moves.size());
    EXPECT_TRUE(SameBytes(board.LoadedMoves.data(), moves.data(), moves.size() * sizeof(MoveRecord)));

    unsigned char start[572];
    // A filler that matches none of the sample values, so a byte written by mistake can be told
    // from one left alone.
    std::memset(start, 0xEE, sizeof start);
    board.HeaderToStartInfo(start, sizeof start);
    EXPECT_EQ(GetInt32(start + 124), 1000);
    EXPECT_EQ(GetInt32(start + 128), 1);
    EXPECT_EQ(GetInt32(start + 464), 1004); // prize from +36
    EXPECT_EQ(GetInt32(start + 460), 1005); // undo from +40
    EXPECT_EQ(start[0], 0xEE);              // nothing else touched
    // The word at 124 ends at 128 and fits into 130 bytes, while the one at 128 would end at 132.
    // The check below therefore looks at the first word only.
    unsigned char shortInfo[130];
    board.HeaderToStartInfo(shortInfo, sizeof shortInfo); // only the two words that fit
    EXPECT_EQ(GetInt32(shortInfo + 124), 1000);
}

// Bytes of a valid file with ten moves, for the damage cases.
std::vector<unsigned char> ValidBytes(int plies = 10)
{
    // Encodes in memory, so damage can be applied without a file.
    return EncodeRecordFile(SampleHeader(), SampleStay(), SampleMoves(plies));
}

std::size_t MoveOffset(int index, int field)
{
    // The field is a byte offset inside the move, not a field number: MoveOffset(3, 20) is 2844 +
    // 192 + 20 = 3056, the destination row of the fourth move.
    return 2844 + 64 * index + field;
}

// A file that is too short or has a wrong magic gives no moves, whereas a bad move cuts the list
// there and keeps the moves before it.
TEST(RecordFile, DamagedAndTruncatedFilesGiveTheirReason)
{
    using Edit = std::function<void(std::vector<unsigned char>&)>;
    // Growing pads with zeros. At the largest accepted size the ten real moves are thus followed
    // by an all-zero move whose origin equals its destination, which gives Damaged with ten moves
    // kept.
    auto resize = [](std::size_t n) { return Edit([n](std::vector<unsigned char>& b) { b.resize(n); }); };
    // The arguments are captured by value because the returned edit runs long after this call has
    // ended.
    auto put = [](int move, int field, std::int32_t v) {
        return Edit([=](std::vector<unsigned char>& b) { PutInt32(b.data() + MoveOffset(move, field), v); });
    };
    struct Case {
        const char* what;
        Edit edit;
        RecordError error;
        // Equals the zero-based index of the broken move. For plain cuts it is the number of whole
        // 64-byte moves left: 2844 + 100 holds one move and 36 spare bytes, which are ignored
        // without an error.
        int kept;
    } cases[] = {
        {"empty", resize(0), RecordError::TooShort, 0},
        {"six bytes", resize(6), RecordError::TooShort, 0},
        {"magic only", resize(7), RecordError::TooShort, 0},
        {"header less one", resize(1355), RecordError::TooShort, 0},
        {"header", resize(1356), RecordError::TooShort, 0},
        {"up to the table", resize(2203), RecordError::TooShort, 0},
        {"just over the table", resize(2204), RecordError::TooShort, 0},
        {"one short of the players", resize(2843), RecordError::TooShort, 0},
        {"no moves", resize(2844), RecordError::None, 0},
        {"a partial move", resize(2844 + 63), RecordError::None, 0},
        {"one move", resize(2844 + 64), RecordError::None, 1},
        {"one move and a part", resize(2844 + 100), RecordError::None, 1},
        {"bad magic", [](auto& b) { b[3] = 'x'; }, RecordError::NotARecord, 0},
        {"too large", [](auto& b) { b.resize(kMaxRecordFileSize + 1); }, RecordError::TooLarge, 0},
        {"largest accepted", [](auto& b) { b.resize(kMaxRecordFileSize); }, RecordError::Damaged, 10},
        {"row off the board", put(3, 20, 10), RecordError::Damaged, 3},
        {"column -1", put(4, 16, -1), RecordError::Damaged, 4},
        {"piece 40", put(0, 0, 40), RecordError::Damaged, 0},
        {"captured 32", put(5, 4, 32), RecordError::Damaged, 5},
        {"piece not on its origin", put(2, 12, 5), RecordError::Damaged, 2},
        {"capture not on the destination", put(6, 4, 20), RecordError::Damaged, 6},
        {"a move of the wrong side", put(7, 0, 3), RecordError::Damaged, 7},
        {"origin equals destination",
         [](auto& b) {
             // Copies the origin at +12 and +16 over the destination at +20 and +24, so both
             // squares are on the board and only their equality is wrong.
             PutInt32(b.data() + MoveOffset(8, 20), GetInt32(b.data() + MoveOffset(8, 12)));
             PutInt32(b.data() + MoveOffset(8, 24), GetInt32(b.data() + MoveOffset(8, 16)));
         },
         RecordError::Damaged, 8},
        {"flag 4", put(9, 28, 4), RecordError::Damaged, 9},
    };
    for (const auto& c : cases) {
        // Fresh bytes for each case, so edits do not add up.
        std::vector<unsigned char> bytes = ValidBytes();
        c.edit(bytes);
        LoadedRecord rec;
        RecordLoadResult r = DecodeRecordFile(bytes.data(), bytes.size(), rec);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.movesKept, c.kept) << c.what;
        EXPECT_EQ(rec.moves.size(), static_cast<std::size_t>(c.kept)) << c.what;
    }
    LoadedRecord rec;
    std::vector<unsigned char> bytes = ValidBytes();
    // Rows run from 0 to 9, so 10 is off the board; the text reports the three moves kept before
    // it.
    PutInt32(bytes.data() + MoveOffset(3, 20), 10);
    EXPECT_EQ(RecordErrorText(DecodeRecordFile(bytes.data(), bytes.size(), rec)), "damaged after move 3");
}

// Unlike a bad square or piece, these faults are repaired in place, and the load still succeeds
// with both moves.
TEST(RecordFile, TextsGetTheirNulAndChairsAndCountsStayInRange)
{
    std::vector<unsigned char> bytes = ValidBytes(2);
    // Fills the field to its last byte. The decoder has to end the text inside the field, so 32
    // bytes read back as 31 characters, 128 as 127 and the 16 of a notation as 15.
    std::memset(bytes.data() + 1360, 'h', 32);              // server host without NUL
    std::memset(bytes.data() + 2224, 'n', 32);              // chair 0's name
    std::memset(bytes.data() + 2396, 'w', 128);             // chair 0's watch text
    std::memset(bytes.data() + MoveOffset(1, 48), 'm', 16); // notation
    PutInt32(bytes.data() + 24, 7);                         // Red chair
    PutInt32(bytes.data() + 1412, 99);                      // launch chair
    PutInt32(bytes.data() + 2036, 1000);                    // player count
    PutInt32(bytes.data() + 2040, -5);                      // watcher count
    PutInt32(bytes.data() + 2668, -7);                      // chair 1's chair
    PutInt32(bytes.data() + MoveOffset(0, 36), 77);         // a chased slot
    LoadedRecord rec;
    RecordLoadResult r = DecodeRecordFile(bytes.data(), bytes.size(), rec);
    ASSERT_EQ(r.error, RecordError::None);
    EXPECT_EQ(std::strlen(rec.stay.launch.serverHost), 31u);
    EXPECT_EQ(std::strlen(rec.stay.players[0].userName), 31u);
    EXPECT_EQ(std::strlen(rec.stay.players[0].watchText), 127u);
    EXPECT_EQ(std::strlen(rec.moves[1].text), 15u);
    // The Red chair falls back to 0, while the other chairs below become -1; counts are clamped to
    // the nearer bound, 1000 to 8 and -5 to 0.
    EXPECT_EQ(rec.header.redChair, 0);
    EXPECT_EQ(rec.stay.launch.chairNo, -1);
    EXPECT_EQ(rec.stay.table.playerCount, 8);
    EXPECT_EQ(rec.stay.table.watcherCount, 0);
    EXPECT_EQ(rec.stay.players[1].chairNo, -1);
    // Offset 36 is the second chased slot. 77 is no piece number, so the slot becomes empty, which
    // is -1, instead of making the move damaged.
    EXPECT_EQ(rec.moves[0].chased[1], -1);
}

TEST(RecordFile, FilesThatCannotBeReadAreRefusedWithoutHanging)
{
    TempDir dir;
    // A plain blocking open of a FIFO for reading waits until a writer appears, so a loader that
    // did this would hang here.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const std::string& path : {dir / "missing.pjv", dir / "folder", dir / "fifo", std::string()}) {
        LoadedRecord rec;
        EXPECT_EQ(LoadRecordFile(path, rec).error, RecordError::CannotOpen) << path;
    }
    // A failed load leaves the board's loaded record empty, even after an earlier good one.
    WriteBytes(dir / "good.pjv", ValidBytes());
    // 3000 bytes is longer than the fixed part, so the refusal comes from the magic and not from
    // the length.
    WriteBytes(dir / "bad.pjv", std::vector<unsigned char>(3000, 'x'));
    CQiPan board = StartBoard();
    // Must succeed first: only then does the empty list below show that the failed load cleared
    // it.
    ASSERT_TRUE(board.ReadRecordFile(dir / "good.pjv"));
    EXPECT_EQ(board.LoadedMoves.size(), 10u);
    RecordLoadResult r;
    EXPECT_FALSE(board.ReadRecordFile(dir / "bad.pjv", &r));
    EXPECT_EQ(RecordErrorText(r), "not a record");
    EXPECT_TRUE(board.LoadedMoves.empty());
    RecordHeader zero{};
    EXPECT_TRUE(SameBytes(&board.LoadedHeader, &zero, sizeof zero));
}

// The new record must replace the old one completely or not at all, and a failure must leave no
// extra file behind.
TEST(RecordFile, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    std::string path = dir / "game.pjv";
    std::vector<MoveRecord> moves = SampleMoves(40);
    // Written before the limit is set, as its 2844 + 4 * 64 = 3100 bytes would already exceed
    // 3000; the second save needs 5404.
    ASSERT_TRUE(WriteRecordFile(path, SampleHeader(), SampleStay(), std::span(moves).first(4)));
    std::vector<unsigned char> old = ReadBytes(path);

    // A file-size limit below the new file's size makes the write fail half-way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default. With it ignored, the write past the limit returns an
    // error that the code can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers only the soft limit; a process without privileges may raise that again up to the hard
    // limit, which the restore below relies on.
    small.rlim_cur = 3000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    int ok = WriteRecordFile(path, SampleHeader(), SampleStay(), moves, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1); // no temp file left

    // A folder that is not there, and a target that is a folder.
    EXPECT_FALSE(WriteRecordFile(dir / "none/game.pjv", SampleHeader(), SampleStay(), moves, &error));
    // The folder gets content so that a save that removed its target first would be noticed.
    fs::create_directory(dir / "taken");
    fs::create_directory(dir / "taken/inner");
    EXPECT_FALSE(WriteRecordFile(dir / "taken", SampleHeader(), SampleStay(), moves, &error));
    EXPECT_TRUE(fs::is_directory(dir / "taken/inner"));
    // The old record and the folder are the two entries; neither failed save added one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(RecordFile, NamesUpToTheFileSystemsLimitCanBeSaved)
{
    // The temporary file beside a target of 250 or 253 bytes (the limit is 255) must still have a valid name.
    TempDir dir;
    std::string utf8;
    // The character takes three bytes in UTF-8, so 83 of them make 249, and the extension brings
    // the name to 253.
    for (int i = 0; i < 83; ++i)
        utf8 += reinterpret_cast<const char*>(u8"棋");
    for (const std::string& name : {std::string(246, 'a') + ".pjv", utf8 + ".pjv"}) {
        ASSERT_LE(name.size(), 255u);
        std::string error;
        EXPECT_TRUE(WriteRecordFile(dir / name, SampleHeader(), SampleStay(), {}, &error)) << error;
        EXPECT_EQ(ReadBytes(dir / name).size(), 2844u);
        // Once the target is gone, anything still in the folder must be a leftover of the save.
        fs::remove(dir / name);
        EXPECT_TRUE(fs::is_empty(dir.path())); // no temporary file left
    }
}

// While reviewing, the board's own list holds just the moves stepped through, here 12 of 30, so
// saving must take the loaded header and moves instead.
TEST(RecordFile, ReviewModeSavesTheLoadedRecordWhole)
{
    TempDir dir;
    std::vector<MoveRecord> moves = SampleMoves(30);
    ASSERT_TRUE(WriteRecordFile(dir / "in.pjv", SampleHeader(), SampleStay(), moves));
    CQiPan board = StartBoard();
    board.InitRecordHeader(nullptr, 0); // a review starts with a header of today
    ASSERT_TRUE(board.ReadRecordFile(dir / "in.pjv"));
    for (int i = 0; i < 12; ++i) // the user stepped to move 12
        board.ReplayMoveRecord(board.LoadedMoves[i]);
    // The index of the last move replayed, hence 11 after twelve moves.
    board.ReplayPos = 11;

    ASSERT_TRUE(WriteRecordFile(dir / "out.pjv", board.HeaderToSave(true), SampleStay(), board.MovesToSave(true)));
    EXPECT_EQ(ReadBytes(dir / "out.pjv"), ReadBytes(dir / "in.pjv"));
    // Compares addresses: outside a review the board's own list is handed out by reference, not as
    // a copy.
    EXPECT_EQ(&board.MovesToSave(false), &board.MoveList);
}

// The text runs from the first opening parenthesis to the closing one after it, so "a(b)c(d)"
// gives "b". The whole title is kept when the opening one comes first, is not closed, or has a
// closing one only before it.
TEST(RecordFile, SeatTitleTakesTheParenthesisedPartAfterTheFirstCharacter)
{
    struct Case {
        const char8_t* title;
        const char8_t* text;
    } cases[] = {
        {u8"棋手(一级)", u8"一级"}, {u8"(一级)", u8"(一级)"}, {u8"大师", u8"大师"},  {u8"a)b(c", u8"a)b(c"},
        {u8"a(b", u8"a(b"},         {u8"x()", u8""},          {u8"a(b)c(d)", u8"b"},
    };
    for (const auto& c : cases) {
        PlayerSlot slot{};
        GbkCopyField(slot.levelTitle, sizeof slot.levelTitle, Gbk(c.title));
        EXPECT_EQ(SeatTitleText(slot), Gbk(c.text)) << reinterpret_cast<const char*>(c.title);
    }
}

TEST(RecordFile, AutoSaveNamesAreUtf8WithoutCharactersAFileNameCannotHold)
{
    struct Case {
        // Names and titles are GBK as in the player record, while the expected file name is UTF-8.
        // Each forbidden character becomes one underscore, so the five in the last title of the
        // second case give five.
        std::string name0, title0, name1, title1;
        const char8_t* file;
    } cases[] = {
        {Gbk(u8"红方"), Gbk(u8"棋手(一级)"), Gbk(u8"黑方"), Gbk(u8"大师"),
         u8"红方(一级)_黑方(大师)_20260102030405.pjv"},
        {"a/b", "c:d", "e*f?g", "<\">|\\", u8"a_b(c_d)_e_f_g(_____)_20260102030405.pjv"},
        {"tab\there", "", "", "", u8"tab_here()_()_20260102030405.pjv"},
        // GBK characters whose trail bytes are 0x5C and 0x7C stay whole.
        {Gbk(u8"乗"), Gbk(u8"億"), Gbk(u8"表"), "", u8"乗(億)_表()_20260102030405.pjv"},
    };
    // Makes sure the sample character really ends in the byte 0x5C, a backslash in ASCII;
    // otherwise the case above would prove nothing.
    ASSERT_EQ(Gbk(u8"乗"), "\x81\x5c");
    for (const auto& c : cases) {
        PlayerSlot p0{}, p1{};
        GbkCopyField(p0.userName, sizeof p0.userName, c.name0);
        GbkCopyField(p0.levelTitle, sizeof p0.levelTitle, c.title0);
        GbkCopyField(p1.userName, sizeof p1.userName, c.name1);
        GbkCopyField(p1.levelTitle, sizeof p1.levelTitle, c.title1);
        EXPECT_EQ(AutoSaveFileName(p0, p1, LocalTime{2026, 1, 2, 3, 4, 5}), reinterpret_cast<const char*>(c.file));
    }
    // The longest names and titles still give a name a file system takes.
    PlayerSlot full{};
    // Stops one byte short, so the zero from the initialisation remains as the terminator.
    std::memset(full.userName, 0xFF, sizeof full.userName - 1); // bytes that are no GBK character
    std::memset(full.levelTitle, 0xFF, sizeof full.levelTitle - 1);
    // The limit counts bytes of the finished UTF-8 name, including both names, both titles, the
    // time and the extension.
    EXPECT_LE(AutoSaveFileName(full, full, LocalTime{}).size(), 255u);
}

// Points both candidate places for the record folder into a temporary root, so no test writes to
// the user's real data. The environment, the executable folder and the clock hook belong to the
// whole process, so TearDown resets them for the tests that follow.
class RecordFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        // Kept apart from the text because an unset variable and an empty one must be restored
        // differently.
        hadXdg_ = xdg != nullptr;
        if (xdg)
            oldXdg_ = xdg;
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        fs::create_directory(root_ / "exe");
        SetExecutableDirOverride(root_ / "exe");
    }
    void TearDown() override
    {
        SetExecutableDirOverride("");
        if (hadXdg_)
            ::setenv("XDG_DATA_HOME", oldXdg_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        // Clearing the hook here rather than in the test also covers a test that an ASSERT ends
        // early.
        SetLocalTimeHook({});
    }
    TempDir root_;
    bool hadXdg_ = false;
    std::string oldXdg_;
};

TEST_F(RecordFolder, BesideTheExecutableWhenPossibleElseUnderXdgData)
{
    const std::string name = reinterpret_cast<const char*>(u8"棋谱");
    // The call also creates the folder, as the next check shows.
    EXPECT_EQ(GetRecordFolder(), root_ / ("exe/" + name));
    EXPECT_TRUE(fs::is_directory(root_ / ("exe/" + name)));

    // A file of that name beside the executable: the records go to the data folder.
    fs::remove(root_ / ("exe/" + name));
    // An ordinary file now occupies the name, so no folder can be made there. The fallback has to
    // create its parents too, since SetUp makes none under data.
    WriteBytes(root_ / ("exe/" + name), {1});
    EXPECT_EQ(GetRecordFolder(), root_ / ("data/qnbe/" + name));
    EXPECT_TRUE(fs::is_directory(root_ / ("data/qnbe/" + name)));

    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The last fallback is tried only where HOME is an absolute path; its value is copied first
    // because setenv may invalidate the pointer from getenv.
    if (home && home[0] == '/') {
        std::string saved = home;
        ::setenv("HOME", root_.path().c_str(), 1);
        EXPECT_EQ(GetRecordFolder(), root_ / (".local/share/qnbe/" + name));
        ::setenv("HOME", saved.c_str(), 1);
    }
}

TEST_F(RecordFolder, AutoSaveWritesOnlyGamesWithMovesAndReplacesWithinTheSameSecond)
{
    // A frozen clock gives both saves below the same time stamp and therefore the same file name.
    SetLocalTimeHook([] { return LocalTime{2026, 12, 18, 21, 30, 0}; });
    RecordStayInfo stay = SampleStay();
    RecordSaveResult saved;
    EXPECT_FALSE(AutoSaveRecord(SampleHeader(), stay, {}, &saved));
    const std::string folder = root_ / ("exe/" + std::string(reinterpret_cast<const char*>(u8"棋谱")));
    // Accepts either outcome: the folder was not created, or it was created and left empty.
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));

    std::vector<MoveRecord> moves = SampleMoves(6);
    ASSERT_TRUE(AutoSaveRecord(SampleHeader(), stay, moves, &saved));
    EXPECT_EQ(saved.path, folder + "/" + reinterpret_cast<const char*>(u8"红方(一级)_黑方(大师)_20261218213000.pjv"));
    EXPECT_EQ(ReadBytes(saved.path).size(), 2844u + 6 * 64);
    // Fewer moves than before, so the size shows that the file was replaced and not appended to or
    // left alone: 3100 bytes instead of 3228.
    moves.resize(4);
    ASSERT_TRUE(AutoSaveRecord(SampleHeader(), stay, moves, &saved));
    EXPECT_EQ(ReadBytes(saved.path).size(), 2844u + 4 * 64);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // An empty game saved on request is the header and the records only.
    ASSERT_TRUE(WriteRecordFile(folder + "/empty.pjv", SampleHeader(), stay, {}));
    // The plain writer accepts an empty move list; skipping such games is a rule of the automatic
    // save alone.
    EXPECT_EQ(ReadBytes(folder + "/empty.pjv").size(), 2844u);
}

} // namespace
