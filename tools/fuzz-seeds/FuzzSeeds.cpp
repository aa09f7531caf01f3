// qnbe-fuzz-seeds: writes the seed corpus of every fuzz target into <folder>/<target>/ (fuzz/seeds/ in the tree),
// each seed made by this program's own writers and encoders: record files of games played by the rules, pictures
// from the test fixtures' encoders, INI text through IniFile, base64 through the codec, messages and packets through
// the sender's codec layers and packet builder, lobby frames through the link's encoder and cipher, and the server
// bodies laid out as the tests lay them out. The
// output depends on nothing but the code: run again, it writes the same bytes.
//
//   qnbe-fuzz-seeds <folder>
#include "BoardFixtures.h"
#include "ImageFixtures.h"
#include "RecordImage.h"
#include "framework/CGameApp.h"
#include "framework/CLobbyInterface.h"
#include "framework/ChatLines.h"
#include "framework/ChatMarkup.h"
#include "framework/LaunchLine.h"
#include "framework/LobbyBlocks.h"
#include "framework/NotifyIds.h"
#include "game/board/MoveRules.h"
#include "game/board/RecordFile.h"
#include "game/board/RecordHeader.h"
#include "platform/CImageKit.h"
#include "platform/IniFile.h"
#include "platform/LobbyFrame.h"
#include "platform/Text.h"
#include "transport/CBase64Codec.h"
#include "transport/CDataBuffer.h"
#include "transport/CPacketCodec.h"
#include "transport/Chunks.h"
#include "transport/DecodeMessage.h"
#include "transport/NetMessage.h"
#include "transport/PacketHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every seed is checked against the reader it is for: a seed the reader refuses would start the fuzzer nowhere.
void Check(bool ok, const std::string& seed)
{
    // The exception goes up to main, which prints the name and returns 1, so the first seed that
    // fails ends the run. Callers check before they write that seed, so a refused one does not
    // reach the disk, while seeds written earlier stay there.
    if (!ok)
        throw std::runtime_error("the seed " + seed + " does not read back");
}

// The key and chunk size the fuzz targets decode with.
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Encoded messages are cut at this size both for the reassembly pieces and for the packets. A body
// of 5000 bytes therefore needs more than one chunk, while 1104 bytes fit into one.
constexpr int kChunk = 4000;

// Owns one target's folder and puts the seeds into it. Make one object per target and run: a
// second one for the same target would delete what the first had written.
class SeedFolder
{
public:
    SeedFolder(const fs::path& top, const std::string& target) : m_dir(top / target)
    {
        // Emptying the folder first keeps a renamed or dropped seed from lingering, which the
        // promise of identical output needs. A folder that does not exist yet is no error here.
        // Files added by hand go too, so nothing else should be kept in a target's folder.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    // The base form, which the two other overloads end in. A second seed of the same name in the
    // folder replaces the first.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        // Binary mode matters: in text mode Windows would turn each 0x0A byte of a seed into two
        // bytes.
        std::ofstream out(m_dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // This one test covers a failed open as well as a failed write, because writing to a
        // stream that did not open leaves it in the failed state.
        if (!out)
            throw std::runtime_error("cannot write " + (m_dir / name).string());
    }
    void Write(const std::string& name, const std::string& text) const
    {
        // The characters go out as they are, with no terminating zero and no change of encoding or
        // line ends.
        Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // One byte that picks the target's operation, then the body.
    void Write(const std::string& name, std::uint8_t first, const std::vector<std::uint8_t>& body) const
    {
        // The braces make a vector holding the one byte `first`; with round brackets the value
        // would be taken as a length.
        std::vector<std::uint8_t> bytes{first};
        bytes.insert(bytes.end(), body.begin(), body.end());
        Write(name, bytes);
    }

private:
    fs::path m_dir;
};

// Copies the content out, so the result outlives the buffer. An empty buffer gives an empty vector
// without asking for the address of its first byte.
std::vector<std::uint8_t> BytesOf(CDataBuffer& buffer)
{
    const std::uint8_t* p = buffer.GetSize() ? buffer.GetAt(0) : nullptr;
    return p ? std::vector<std::uint8_t>(p, p + buffer.GetSize()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> Image(const RecordImage& image)
{
    // Two iterators in braces select the range constructor, because an iterator does not convert
    // to a byte. The result is a copy of the image's bytes.
    return {image.Bytes().begin(), image.Bytes().end()};
}

// Appends the word low byte first on any host. 200500 is 0x00030F34 and becomes 34 0F 03 00.
void AppendWord(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// ------------------------------------------------------------------------------------------------- record files

// A game of `plies` legal moves, each chosen by a fixed rule from the side's legal moves (captures first when
// `greedy`), recorded as the client records its moves.
std::vector<MoveRecord> PlayGame(int plies, int stride, bool greedy)
{
    // The game is replayed from the start position at each call and uses no random source, so
    // equal arguments give equal moves. The result can be shorter than `plies` when a side runs
    // out of moves, so callers should count the list they get back.
    CQiPan board = StartBoard();
    for (int ply = 0; ply < plies; ++ply) {
        rules::BoardMoveList moves;
        // The position is fetched again at each ply, because the move played at the end of the
        // last pass changed it. Red moves on even plies and black on odd ones.
        const PieceMap map = board.Pieces();
        const int n = rules::GenerateLegalMoves(map, ply % 2 ? kBlack : kRed, moves);
        // Leaving here also protects the remainder below, which must not be taken by zero.
        if (n == 0)
            break;
        // The stride spreads the choice over the list, so different strides give different games.
        // With 44 moves to choose from, ply 9 and stride 5 give (45 + 3) % 44 = 4. The result
        // depends on the generator's order, so a change of that order changes the seeds.
        int pick = (ply * stride + 3) % n;
        // Looks for the first move whose target square is occupied; for a legal move that is a
        // capture. Squares are numbered row * kColumns + column, hence the division and the
        // remainder. If nothing can be captured, the pick from the stride stays.
        if (greedy)
            for (int i = 0; i < n; ++i)
                if (map.Get(moves[i].to / kColumns, moves[i].to % kColumns) >= 0) {
                    pick = i;
                    break;
                }
        const rules::BoardMove& m = moves[pick];
        Play(board, m.from / kColumns, m.from % kColumns, m.to / kColumns, m.to % kColumns);
    }
    // Returns the list the board keeps, so the records have the form that playing gives them and
    // are not built a second time here.
    return board.MoveList;
}

RecordStayInfo Stay(int tableNo)
{
    // The empty braces set each field not named below to zero. Without them leftover memory could
    // get into the file and the bytes would differ from run to run.
    RecordStayInfo s{};
    s.launch.gameId = 11;
    // Text goes in through GbkCopyField with the size of the field itself, so the limit follows
    // when a field's length is changed.
    GbkCopyField(s.launch.serverHost, sizeof s.launch.serverHost, "127.0.0.1");
    s.launch.serverPort = 4321;
    s.launch.chairNo = 1;
    GbkCopyField(s.launch.windowTitle, sizeof s.launch.windowTitle, Gbk(u8"中国象棋"));
    GbkCopyField(s.room.roomName, sizeof s.room.roomName, Gbk(u8"新手区"));
    s.room.roomListCount = 3;
    s.table.tableNo = tableNo;
    s.table.playerCount = 2;
    // Gives chair 0 user 100 and the red name, and chair 1 user 200 and the black name. This
    // naming is fixed and does not follow the `redChair` that Header takes.
    for (int chair = 0; chair < 2; ++chair) {
        PlayerSlot& p = s.players[chair];
        p.userId = 100 * (chair + 1);
        p.chairNo = chair;
        GbkCopyField(p.userName, sizeof p.userName, Gbk(chair ? u8"黑方" : u8"红方"));
        GbkCopyField(p.levelTitle, sizeof p.levelTitle, Gbk(u8"棋手(一级)"));
    }
    return s;
}

RecordHeader Header(int redChair)
{
    // The header is derived from a start body of the same 572 bytes as GameState below, with the
    // words at 124, 128, 452 and 456 in the same places. A change of that layout has to be made in
    // both.
    RecordImage start(572);
    start.Int(124, 4242).Int(128, redChair).Int(452, 10).Int(456, 60).Int(460, 3).Int(464, 0);
    // A fixed time stands here instead of the clock, as otherwise each run would write different
    // files.
    return MakeRecordHeader(start.Data(), start.Size(), LocalTime{2026, 12, 19, 7, 30, 0, 0, 6});
}

void RecordSeeds(const fs::path& top)
{
    const SeedFolder out(top, "record_file_fuzzer");
    // Lengths from 0 to 200 plies, with captures preferred in some games, so that the reader meets
    // an empty move list as well as a long one. Both values of the red chair occur.
    const struct {
        const char* name;
        int plies, stride;
        bool greedy;
        int redChair;
    } games[] = {
        {"no-moves.pjv", 0, 1, false, 0}, {"one-move.pjv", 1, 1, false, 0},      {"opening.pjv", 12, 5, false, 1},
        {"captures.pjv", 40, 7, true, 0}, {"middle-game.pjv", 90, 11, false, 1}, {"long-game.pjv", 200, 13, true, 0},
    };
    for (const auto& g : games) {
        const std::vector<MoveRecord> moves = PlayGame(g.plies, g.stride, g.greedy);
        // The table number is the ply count plus one, so the empty game sits at table 1 and the
        // longest at table 201.
        const std::vector<std::uint8_t> file = EncodeRecordFile(Header(g.redChair), Stay(g.plies + 1), moves);
        LoadedRecord back;
        const RecordLoadResult r = DecodeRecordFile(file.data(), file.size(), back);
        // Reading back compares the error and the number of moves, not the moves themselves. The
        // count comes from the played list, so a game that ended early still passes.
        Check(r.error == RecordError::None && back.moves.size() == moves.size(), g.name);
        out.Write(g.name, file);
    }
}

// ------------------------------------------------------------------------------------------------------- images

void ImageSeeds(const fs::path& top)
{
    const SeedFolder out(top, "image_fuzz");
    const TestPicture small = MakeTestPicture(7, 5, false);
    const TestPicture clear = MakeTestPicture(6, 4, true);
    // The first byte is the format hint the kit gets (ImageFormat: 0 unknown, 1 BMP ... 6 J2K).
    const auto write = [&out](const std::string& name, ImageFormat hint, const std::vector<std::uint8_t>& file) {
        // A new kit for each picture, so that no result can depend on the picture decoded before
        // it.
        CImageKit kit;
        // The kit gets the same hint that is then stored as the first byte. The check thus runs
        // the combination that the fuzz target will see.
        Check(kit.Decode(file.data(), file.size(), hint) != 0, name);
        out.Write(name, static_cast<std::uint8_t>(hint), file);
    };
    write("png-rgba", ImageFormat::Png, EncodePng(clear, 4));
    // The hint is Unknown here, so this seed passes only if the kit recognises a PNG from its
    // bytes.
    write("png-grey-unhinted", ImageFormat::Unknown, EncodePng(small, 1));
    // Six pixel indices for 3 x 2, then three RGB colours, then two alpha values. The alpha list
    // is shorter than the palette on purpose of the format: PNG counts colours beyond its end as
    // opaque, so colour 1 is half transparent and colour 2 is opaque.
    write("png-palette", ImageFormat::Png,
          EncodePngPalette(3, 2, {0, 1, 2, 2, 1, 0}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 128}));
    write("png-16bit", ImageFormat::Png, EncodePng16(small));
    write("jpeg", ImageFormat::Jpeg, EncodeJpeg(small));
    write("jpeg-progressive", ImageFormat::Jpeg, EncodeJpeg(small, true));
    // Four components for each of 2 x 2 pixels make the 16 bytes.
    write("jpeg-cmyk", ImageFormat::Jpeg, EncodeJpegCmyk(2, 2, std::vector<std::uint8_t>(16, 40)));
    write("tiff-alpha", ImageFormat::Tiff, EncodeTiff(clear, true));
    write("jp2", ImageFormat::Jp2, EncodeJpeg2000(small, 3, true));
    write("j2k-grey", ImageFormat::J2k, EncodeJpeg2000(small, 1, false));
    // An uncompressed 24-bit BMP, 3 x 2, bottom-up, rows padded to 4 bytes.
    RecordImage bmp(54 + 2 * 12);
    // The file is 54 + 24 = 78 bytes, with the pixels starting at 54, behind the 14-byte file
    // header and the 40-byte info header. A row of 3 pixels takes 9 bytes and is padded to 12. The
    // height is positive, which in a BMP means bottom-up.
    bmp.Text(0, "BM").Int(2, static_cast<int>(bmp.Size())).Int(10, 54).Int(14, 40).Int(18, 3).Int(22, 2);
    // One word carries two 16-bit fields: the shift binds tighter than the bar, so the low half is
    // 1 plane and the high half 24 bits per pixel. The word at 34 is the pixel data's size, 2 * 12
    // = 24.
    bmp.Int(26, 1 | 24 << 16).Int(34, 24);
    // Fills the padding bytes as well as the pixels. The product is cut to a byte, so i = 7 gives
    // 259 - 256 = 3.
    for (std::size_t i = 0; i < 24; ++i)
        bmp.Fill(54 + i, 1, static_cast<unsigned char>(i * 37));
    write("bmp-24bit", ImageFormat::Bmp, Image(bmp));
}

// --------------------------------------------------------------------------------------------------------- text

void IniSeeds(const fs::path& top)
{
    const SeedFolder out(top, "ini_fuzz");
    IniFile settings;
    // Built from nothing through the setter, so this text has the writer's own layout throughout,
    // unlike the second seed, which starts from a hand-written text.
    settings.SetString("SYSTEM", "ExePath", "/opt/platform/lobby");
    settings.SetString("SYSTEM", "UniqueID", "0123456789abcdef");
    settings.SetString("PROXY", "Type", "3");
    settings.SetString("PROXY", "Host", "127.0.0.1");
    settings.SetString("PROXY", "Port", "1080");
    out.Write("settings.ini", settings.Text());
    IniFile edited;
    // This text brings in what the setter alone does not: a comment, blanks around the equals
    // sign, a quoted value with a space, an empty line and a key without blanks.
    edited.SetText("; kept comment\r\n[SYSTEM]\r\nExePath = \"/opt/a b\"\r\n\r\n[Sound]\r\nVolume=7\r\n");
    // One edit replaces the value of a key that is already there, the next adds a new section with
    // GBK bytes in its name, key and value. The seed so shows both kinds of change in one text.
    edited.SetString("Sound", "Volume", "8");
    edited.SetString(Gbk(u8"界面"), Gbk(u8"字体"), Gbk(u8"宋体"));
    out.Write("edited.ini", edited.Text());
}

void Base64Seeds(const fs::path& top)
{
    const SeedFolder out(top, "base64_fuzz");
    CBase64Codec codec;
    // Lengths 1, 2 and 3 cover the three endings of base64: M gives TQ==, Ma gives TWE= and Man
    // gives TWFu. The eight-byte input mixes zero, high bytes, line-break characters and 61, the
    // code of the equals sign, in the binary data.
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {'M'}, {'M', 'a'}, {'M', 'a', 'n'}, {0, 255, 128, 7, 9, 10, 13, 61}, std::vector<std::uint8_t>(100, 0xA5)};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::string text;
        codec.Base64EncodeText(inputs[i], text);
        out.Write("encoded-" + std::to_string(i), text);
    }
}

// ------------------------------------------------------------------------------------------ messages and packets

NetMessage Message(std::uint32_t code, std::size_t size)
{
    NetMessage m;
    m.SetCode(code);
    std::vector<std::uint8_t> data(size);
    // Each 23rd byte, starting with the first, is its own index cut to 8 bits; the others run
    // through the letters a to g. Index 23 gives 23, index 24 gives 'a' + 3 = 'd'.
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(i % 23 == 0 ? i : 'a' + i % 7); // compresses, yet not all one byte
    // A message of size zero gets a code but no SetData call, since an empty vector has no first
    // byte to point to.
    if (size)
        m.SetData(data.data(), static_cast<std::int32_t>(size));
    return m;
}

// The message as the sender's codec layers leave it.
std::vector<std::uint8_t> Encoded(const NetMessage& m, std::uint32_t encryption, std::uint32_t compression)
{
    // The message is first laid out as plain bytes and then encoded in place in the same buffer.
    // The order matters, as the codec works on the finished bytes and not on the message.
    CDataBuffer bytes;
    AppendMessageBytes(m, bytes);
    // The 128 is the key length in bits and has to fit the 16 bytes of kKey. Zero for a layer
    // leaves that layer out, so with two zeros the message stays plain.
    CPacketCodec codec(CodecSettings{kKey, 128, encryption, compression});
    if (!codec.ApplyCodec(bytes, CODEC_ENCODE))
        throw std::runtime_error("the codec refused a seed message");
    return BytesOf(bytes);
}

// The encoded message cut into [u32 n][chunk] pieces, as the sender cuts it.
std::vector<std::uint8_t> Pieces(const std::vector<std::uint8_t>& encoded)
{
    CDataBuffer input, pieces;
    input.Append(encoded.data(), static_cast<std::uint32_t>(encoded.size()));
    SplitChunks(input, pieces, kChunk);
    return BytesOf(pieces);
}

// The packets of one message of `kind` and `id`, as they go on the wire.
std::vector<std::uint8_t> Packets(const std::vector<std::uint8_t>& encoded, std::uint32_t kind, std::uint32_t id,
                                  bool withCrc)
{
    CDataBuffer wire;
    // One header serves all packets of the message. Kind and id stay the same, while the counters,
    // the last flag and the chunk change with each pass.
    PacketHeader h;
    h.kind = kind;
    h.messageId = id;
    for (std::size_t off = 0; off < encoded.size(); off += kChunk) {
        const std::size_t n = std::min<std::size_t>(kChunk, encoded.size() - off);
        // Sequence and fragment go up together because each packet carries exactly one fragment.
        // They must be raised before the packet is built.
        ++h.sequence;
        ++h.fragment;
        // Marks the packet that reaches the end. With 9000 bytes the offsets 0, 4000 and 8000
        // carry 4000, 4000 and 1000 bytes and the third is last. With exactly 8000 the second is
        // last and no empty packet follows. An empty input gives no packet at all.
        h.lastFragment = off + n == encoded.size() ? 1 : 0;
        BuildPacket(h, encoded.data() + off, static_cast<std::uint32_t>(n), withCrc, wire);
    }
    return BytesOf(wire);
}

// A message together with the layers it is to be sent through, so that DecodeSeeds and PacketSeeds
// encode the same samples in the same way.
struct SampleMessage {
    const char* name;
    NetMessage message;
    std::uint32_t encryption, compression;
};

std::vector<SampleMessage> SampleMessages()
{
    std::vector<SampleMessage> list;
    // The samples cover an empty body, encryption alone, no layer, compression with encryption,
    // and a body longer than kChunk. That last one is what takes the cutting loops through more
    // than one pass.
    list.push_back({"empty-aes", Message(10, 0), CODEC_AES, 0});
    list.push_back({"small-aes", Message(200500, 100), CODEC_AES, 0});
    list.push_back({"small-stored", Message(227500, 88), 0, 0});
    list.push_back({"zlib-aes", Message(201308, 1104), CODEC_AES, CODEC_ZLIB});
    list.push_back({"two-chunks-aes", Message(200500, 5000), CODEC_AES, 0});
    return list;
}

void DecodeSeeds(const fs::path& top)
{
    const SeedFolder out(top, "net_decode_fuzzer");
    for (const SampleMessage& s : SampleMessages()) {
        const std::vector<std::uint8_t> encoded = Encoded(s.message, s.encryption, s.compression);
        // The reassembly buffer starts with room for a message context, here all zero, and the
        // pieces follow directly behind it. DecodeMessage gets the whole buffer, so the pieces
        // must start at exactly sizeof(MsgContext).
        std::vector<std::uint8_t> buffer(sizeof(MsgContext), 0);
        const std::vector<std::uint8_t> pieces = Pieces(encoded);
        buffer.insert(buffer.end(), pieces.begin(), pieces.end());
        MsgContext context;
        NetMessage back;
        // The same settings are used for each sample, also for the stored and the zlib one. These
        // pass only if DecodeMessage finds the layers in the data and does not rely on the
        // settings. Code and length are compared, the body's bytes are not.
        Check(DecodeMessage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &context, &back,
                            CodecSettings{kKey, 128, CODEC_AES, 0}, kChunk) != 0 &&
                  back.Code() == s.message.Code() && back.length == s.message.length,
              s.name);
        // The decoded body belongs to `back` and has to be freed here, after the check has read
        // the length and before the next sample.
        FreeMessageData(&back);
        // First byte even: the encoded message itself, which the target cuts into pieces.
        out.Write(std::string(s.name) + "-encoded", 0, encoded);
        // First byte odd: the reassembly buffer, a message context and then the pieces.
        out.Write(std::string(s.name) + "-reassembly", 1, buffer);
    }
}

void PacketSeeds(const fs::path& top)
{
    const SeedFolder out(top, "net_packet_fuzzer");
    // The id has to stay between 1 and 7, because the stream seeds store it in three bits.
    std::uint32_t id = 1;
    for (const SampleMessage& s : SampleMessages()) {
        const std::vector<std::uint8_t> encoded = Encoded(s.message, s.encryption, s.compression);
        // Raw stream (first byte odd): the second byte names the awaited response (low 3 bits) and the read
        // size; a response to that id, and a message, each as its packets.
        for (std::uint32_t kind : {PACKET_RESPONSE, PACKET_MESSAGE}) {
            // The low three bits hold the id, and 0x28 sets bits 3 and 5 above them, so the two do
            // not mix. Id 1 gives 0x01 for the response and 0x29 for the message, which makes the
            // two streams differ in read size.
            std::vector<std::uint8_t> bytes{1, static_cast<std::uint8_t>(id | (kind == PACKET_MESSAGE ? 0x28 : 0))};
            // Responses are built with a CRC and messages without, so both packet forms occur for
            // each sample.
            const std::vector<std::uint8_t> wire = Packets(encoded, kind, id, kind == PACKET_RESPONSE);
            bytes.insert(bytes.end(), wire.begin(), wire.end());
            out.Write(std::string(s.name) + (kind == PACKET_RESPONSE ? "-response-stream" : "-message-stream"), bytes);
        }
        // Packet fields (first byte even): per packet kind, id, fragment, flags (1 last, 2 CRC), the chunk length
        // (16 bits) and the chunk; the target builds the packets.
        std::vector<std::uint8_t> bytes{0, static_cast<std::uint8_t>(id)};
        // Raised before use below, so fragments count from 1.
        int fragment = 0;
        for (std::size_t off = 0; off < encoded.size(); off += kChunk) {
            const std::size_t n = std::min<std::size_t>(kChunk, encoded.size() - off);
            const bool last = off + n == encoded.size();
            // The kind is stored one lower than its constant. The flags are 2 for a packet in the
            // middle and 3 for the last one, so the CRC is always asked for. The length goes low
            // byte first: a full chunk of 4000 is 0x0FA0 and becomes A0 0F.
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(PACKET_RESPONSE - 1), static_cast<std::uint8_t>(id),
                          static_cast<std::uint8_t>(++fragment), static_cast<std::uint8_t>((last ? 1 : 0) | 2),
                          static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)});
            bytes.insert(bytes.end(), encoded.begin() + static_cast<std::ptrdiff_t>(off),
                         encoded.begin() + static_cast<std::ptrdiff_t>(off + n));
        }
        out.Write(std::string(s.name) + "-fields", bytes);
        // Runs 1, 2, ... 7 and then back to 1, so it does not become 0 and does not outgrow the
        // three bits. It changes after a sample's three seeds, which therefore share one id.
        id = id % 7 + 1;
    }
}

// ------------------------------------------------------------------------------------------------------- bodies

// A player record of the wire (136 bytes) with portrait 3.
RecordImage Wire(int userId, int chair, const std::string& name)
{
    return WirePlayer(userId, chair, name, 3);
}

// `head` bytes with the given words, then player records, then `extra` bytes counting up from 1.
RecordImage Body(std::size_t head, std::initializer_list<std::pair<std::size_t, int>> words,
                 const std::vector<RecordImage>& entries, std::size_t extra = 0)
{
    RecordImage b = PlayerBody(head, words, entries, extra);
    // Numbers the tail so that each extra byte differs from its neighbours. With extra = 24 the
    // last 24 bytes of the body become 1 to 24; with 0 the loop does nothing.
    for (std::size_t i = 0; i < extra; ++i)
        b.Fill(b.Size() - extra + i, 1, static_cast<unsigned char>(i + 1));
    return b;
}

void AppBodySeeds(const fs::path& top)
{
    const SeedFolder out(top, "app_bodies_fuzz");
    // Users 7 and 8 on chairs 0 and 1 are the pair most bodies below refer to. The words 7 and 8
    // in the first seed name the same two, and the second name is GBK so that two-byte characters
    // occur.
    const std::vector<RecordImage> two = {Wire(7, 0, "red"), Wire(8, 1, Gbk(u8"黑方"))};
    // The first byte picks the operation (modulo 11), in the order of the target's switch.
    out.Write("random-table", 0, Image(Body(64, {{4, 12}, {8, 2}, {12, 7}, {16, 8}}, two)));
    out.Write("table-change", 1, Image(Body(68, {{8, 20}, {12, 1}, {16, 2}}, two)));
    out.Write("table-status", 2, Image(Body(60, {{8, 2}}, two, 24)));
    RecordImage names(416);
    // Entries are 52 bytes long, an id followed by a name: the first at 0 and 4, the second at 52
    // and 56. The 416 bytes have room for eight, of which two are filled.
    names.Int(0, 7).Text(4, "renamed").Int(52, 8).Text(56, Gbk(u8"新名字"));
    out.Write("seat-names", 3, Image(names));
    RecordImage recharge(116);
    recharge.Int(0, 7).Int(4, 2).Int(8, 0).Int(12, 0).Int(24, 500).Int(112, 0);
    out.Write("recharge", 4, Image(recharge));
    RecordImage balance(156);
    balance.Int(0, 8).Int(4, 2).Int(8, 1).Int(12, 0).Int(24, 900).Int(152, 1);
    out.Write("balance", 5, Image(balance));
    RecordImage score(16);
    score.Int(0, 7).Int(8, 0).Int(12, 25);
    out.Write("score", 6, Image(score));
    RecordImage clothes(12);
    clothes.Int(0, 7).Int(4, 0).Int(8, 4);
    out.Write("clothes", 7, Image(clothes));
    // The same 12 bytes go out again under another first byte, as both operations take a body of
    // this shape.
    out.Write("member", 8, Image(clothes));
    RecordImage silver(16);
    silver.Int(8, 100).Int(12, 5000);
    out.Write("silver-too-low", 9, Image(silver));
    LaunchInfo launch{};
    RoomInfo room{};
    // Reads the short line into the two structures, which the longer line is then made from. The
    // text parsed here must stay equal to `short_line` below if both seeds are to describe one
    // launch.
    ParseLaunchLine("1|127.0.0.1|7|4242|55|1001|3|1|0", 31310, launch, room);
    const std::string short_line = "1|127.0.0.1|7|4242|55|1001|3|1|0";
    out.Write("launch-line-short", 10, std::vector<std::uint8_t>(short_line.begin(), short_line.end()));
    // A title with a two-byte character and a space gives the longer line something beyond plain
    // digits and dots. It has to be set before the line is formatted.
    GbkCopyField(launch.windowTitle, sizeof launch.windowTitle, Gbk(u8"棋 title"));
    const std::string line = FormatRelaunchLine(launch, room);
    out.Write("launch-line-relaunch", 10, std::vector<std::uint8_t>(line.begin(), line.end()));
}

// A game state of 572 bytes as the server sends it, for `moves` moves.
RecordImage GameState(int moves)
{
    RecordImage state(572);
    // Word 184 follows the parity of the move count, as PlayGame does for the side to move: 6
    // moves give 0, 1 move gives 1. The count itself is at 548 and must match the moves that are
    // appended behind the state.
    state.Int(8, 2).Int(124, 4242).Int(128, 0).Int(180, 1).Int(184, moves % 2).Int(452, 10).Int(456, 60);
    state.Int(548, moves).Int(556, 590).Int(560, 580);
    return state;
}

// The server's form of a move (68 bytes).
RecordImage ServerMove(const MoveRecord& m, int number)
{
    RecordImage w(68);
    // Rows and columns are written as separate words, with a gap at 12 between the from and the to
    // square. `number` counts from 1, which the callers see to.
    w.Int(0, m.piece).Int(4, m.fromRow).Int(8, m.fromColumn).Int(16, m.toRow).Int(20, m.toColumn);
    w.Int(28, 1500).Int(32, number).Int(36, m.captured).Int(40, 0);
    // Sets the four words at 44, 48, 52 and 56 to -1; left alone they would read as zero or some
    // other valid number.
    for (int i = 0; i < 4; ++i)
        w.Int(44 + 4 * static_cast<std::size_t>(i), -1);
    return w;
}

std::vector<std::uint8_t> TableGame(int moves)
{
    // The parts lie one after the other with nothing between them: the state, 68 bytes per move,
    // then two ranks of 28 bytes. For 6 moves that is 572 + 408 + 56 = 1036 bytes. Where the ranks
    // begin depends on the number of moves, so count and moves must agree.
    std::vector<std::uint8_t> data = Image(GameState(moves));
    const std::vector<MoveRecord> played = PlayGame(moves, 5, false);
    for (std::size_t i = 0; i < played.size(); ++i) {
        const std::vector<std::uint8_t> m = Image(ServerMove(played[i], static_cast<int>(i) + 1));
        data.insert(data.end(), m.begin(), m.end());
    }
    for (int user : {7, 8}) {
        RecordImage rank(28);
        // The scores become 1507 and 1508, so the two ranks can be told apart by score as well as
        // by id.
        rank.Int(0, user).Int(4, 1500 + user);
        const std::vector<std::uint8_t> r = Image(rank);
        data.insert(data.end(), r.begin(), r.end());
    }
    return data;
}

// A conn_fuzz input: which (readers with the high bit, builders without), a code and the body.
void WriteConn(const SeedFolder& out, const std::string& name, std::uint8_t which, std::uint32_t code,
               const std::vector<std::uint8_t>& body)
{
    // The layout is one byte for `which`, four for the code and then the body. The enter-game seed
    // thus begins 00 34 0F 03 00.
    std::vector<std::uint8_t> bytes{which};
    AppendWord(bytes, code);
    bytes.insert(bytes.end(), body.begin(), body.end());
    out.Write(name, bytes);
}

void ConnSeeds(const fs::path& top)
{
    const SeedFolder out(top, "conn_fuzz");
    // Builders (which < 0x80, modulo 16 in the target's order); with 0x40 the code is one the builders name.
    WriteConn(out, "enter-game", 0, 200500, TableGame(6));
    RecordImage version(28);
    version.Int(0, 6).Int(4, 1);
    WriteConn(out, "check-version", 1, 10, Image(version));
    RecordImage activity(1104);
    // The text holds two entries joined by a bar, each a size and a link split by an exclamation
    // mark. The second is cut down to very short values.
    activity.Int(0, 1).Int(4, 2).Int(8, 3).Int(12, 9).Text(48, "640x480!http://127.0.0.1/a|1x1!b");
    WriteConn(out, "activity-config", 2, 10, Image(activity));
    WriteConn(out, "table-data", 4, 10, Image(Body(60, {{8, 2}}, {Wire(7, 0, "a"), Wire(8, 1, "b")})));
    WriteConn(out, "random-table", 7, 10, Image(Body(64, {{4, 12}, {8, 2}}, {Wire(1, 0, "me"), Wire(8, 1, "b")})));
    RecordImage relief(124);
    relief.Int(0, 3).Int(4, 1000).Int(8, 2);
    WriteConn(out, "relief-config", 10, 10, Image(relief));
    RecordImage box(32);
    box.Int(0, 1).Int(4, 5000).Int(8, 200);
    WriteConn(out, "safe-box", 12, 10, Image(box));
    WriteConn(out, "safe-box-query", 13, 10, Image(box));
    // Readers (0x80 + the reader's number).
    RecordImage start(16);
    start.Int(0, 7).Int(4, 1).Int(12, 1);
    WriteConn(out, "start-notice", 0x80, 0, Image(start));
    WriteConn(out, "game-start", 0x82, 0, Image(GameState(0)));
    RecordImage result(200);
    result.Int(0, 1).Int(4, 2).Int(8, 25).Int(12, -25);
    WriteConn(out, "game-result", 0x83, 0, Image(result));
    RecordImage move(88);
    // At ply 0 the stride plays no part in the choice, so this is the move at index 3 of the start
    // position's list, or a lower one if the list is that short.
    const RecordImage first = ServerMove(PlayGame(1, 1, false).at(0), 1);
    // Puts the 68-byte move at offset 8, so it covers bytes 8 to 75. The words set afterwards at
    // 4, 80 and 84 lie outside it and leave it whole.
    for (std::size_t i = 0; i < first.Size(); ++i)
        move.Fill(8 + i, 1, first.Bytes()[i]);
    move.Int(4, 0).Int(80, 590).Int(84, 600);
    WriteConn(out, "move-notice", 0x85, 0, Image(move));
    RecordImage undo(148);
    undo.Int(0, 1).Int(4, 0).Int(144, 1);
    WriteConn(out, "undo-done", 0x86, 0, Image(undo));
    // A head of 12 bytes, then two entries of 164, each a 136-byte player and a 28-byte rank. The
    // user id stands at the start of both parts, so user 7 is written at 12 and 148 and user 8 at
    // 176 and 312.
    RecordImage ranks(12 + 2 * 164);
    ranks.Int(8, 2).Int(12, 7).Int(12 + 136, 7).Int(12 + 140, 1600).Int(12 + 164, 8).Int(12 + 164 + 136, 8);
    WriteConn(out, "rank-list", 0x89, 0, Image(ranks));
    RecordImage enter(136 + 28);
    // One player record, then one rank that repeats the user id at 136. The record is built anew
    // for each byte, which gives the same bytes each time.
    for (std::size_t k = 0; k < 136; ++k)
        enter.Fill(k, 1, Wire(9, 2, "guest").Bytes()[k]);
    enter.Int(136, 9).Int(140, 1400);
    WriteConn(out, "user-enter-table", 0x8C, 0, Image(enter));
    WriteConn(out, "enter-reply", 0x8E, 0, TableGame(10));
    // A whole table game follows the player records directly. The first part is 64 + 2 * 136 = 336
    // bytes and the game with 4 moves is 572 + 272 + 56 = 900, so the reader finds the state at
    // offset 336.
    std::vector<std::uint8_t> randomGame = Image(Body(64, {{8, 2}}, {Wire(7, 0, "a"), Wire(8, 1, "b")}));
    const std::vector<std::uint8_t> game = TableGame(4);
    randomGame.insert(randomGame.end(), game.begin(), game.end());
    WriteConn(out, "random-table-game", 0x8F, 0, randomGame);
}

// ---------------------------------------------------------------------------------------------- lobby blocks

template <typename T> void Put(std::vector<std::uint8_t>& out, std::size_t offset, const T& record)
{
    // Copies the record's raw bytes, so T must be trivially copyable. The vector is not enlarged:
    // the caller must have made it at least offset + sizeof record long.
    std::memcpy(out.data() + offset, &record, sizeof record);
}

// The enter data of a table with two players and a watcher, as the lobby hands it over.
std::vector<std::uint8_t> EnterData(int roomListCount)
{
    RoomInfo room{};
    room.noticeRoomNo = 7;
    GbkCopyField(room.roomName, sizeof room.roomName, Gbk(u8"新手区"));
    room.roomListCount = roomListCount;
    room.titleListFlag = 1;
    TableInfo table{};
    table.tableNo = 5;
    table.playerCount = 2;
    table.watcherCount = 1;
    // The size is set first because Put only overwrites. The new bytes are zero, so the part of
    // the title block that the titles do not fill stays zero.
    std::vector<std::uint8_t> data(kEnterPlayersOffset + 3 * sizeof(PlayerSlot) + kEnterTitleBytes);
    Put(data, 0, room);
    Put(data, kEnterTableOffset, table);
    const char* names[] = {"red", "black", "watcher"};
    // Users 100, 101 and 102 in this order: the two players on chairs 0 and 1, then the watcher,
    // who gets chair 0. The counts of 2 and 1 in the table record must match these three slots.
    for (int i = 0; i < 3; ++i) {
        PlayerSlot slot{};
        slot.userId = 100 + i;
        slot.chairNo = i < 2 ? i : 0;
        GbkCopyField(slot.userName, sizeof slot.userName, names[i]);
        Put(data, kEnterPlayersOffset + sizeof(PlayerSlot) * static_cast<std::size_t>(i), slot);
    }
    const std::string titles = Gbk(u8"新手|棋士|大师|");
    std::memcpy(data.data() + kEnterPlayersOffset + 3 * sizeof(PlayerSlot), titles.data(), titles.size());
    if (roomListCount > 0) {
        // Remembers where the room list begins before the vector grows. An offset stays right when
        // the resize moves the memory, where a pointer would not.
        const std::size_t head = data.size();
        data.resize(data.size() + kEnterRoomListHeadBytes + sizeof(RoomListItem) * roomListCount, 0);
        Put(data, head + 8, static_cast<std::int32_t>(roomListCount));
        Put(data, head + 12, std::int32_t{1});
        for (int i = 0; i < roomListCount; ++i) {
            RoomListItem item{};
            item.scoreMax = 1000 * (i + 1);
            // Counts back from the end of the block. With two rooms the first item lies two item
            // sizes before the end and the second one item size before it, so the items fill the
            // tail exactly.
            Put(data, data.size() - sizeof(RoomListItem) * static_cast<std::size_t>(roomListCount - i), item);
        }
    }
    // The length is worked out by the reader from the block itself and has to equal the real size
    // to the byte. A wrong count or offset above shows up here.
    Check(EnterDataLength(data.data(), data.size()) == data.size(), "enter data (its length)");
    return data;
}

// A lobby frame carrying the enciphered block, as the link's reader takes it.
std::vector<std::uint8_t> CopyDataFrame(std::uint32_t type, const std::vector<std::uint8_t>& plain)
{
    LobbyFrame frame;
    frame.kind = kLobbySend;
    frame.seq = 1;
    frame.target = kMainWindowId;
    frame.msg = WM_COPYDATA;
    frame.dwData = type;
    // The block is enciphered first and then framed, so the frame's own fields stay readable and
    // only `data` is in cipher. The sequence number is fixed at 1, as the output must not change
    // between runs.
    if (!EncipherCopyData(plain.size(), plain.data(), frame.data))
        throw std::runtime_error("the lobby cipher refused a seed block");
    return EncodeLobbyFrame(frame);
}

void LobbySeeds(const fs::path& top)
{
    const SeedFolder out(top, "lobby_fuzz");
    // Both enter blocks are given to this one application object. Its launch data has to be filled
    // before the loop, because the user id is matched against the seats in the block.
    CGameApp app("qnbe", 31310, 6, 1);
    app.Launch().userId = 100; // the red player on chair 0, so that the enter data names the own seat
    app.Launch().chairNo = 0;
    // The first byte picks the way in (modulo 3): 0 a frame, 1 plain enter data, 2 a plain sign reply.
    for (int rooms : {0, 2}) {
        const std::vector<std::uint8_t> enter = EnterData(rooms);
        Check(app.Lobby().OnEnterGameData(enter.data(), enter.size()) != 0, "enter data");
        const std::string name = rooms ? "enter-data-with-rooms" : "enter-data";
        out.Write(name, 1, enter);
        out.Write(name + "-frame", 0, CopyDataFrame(CD_ENTER_DATA, enter));
    }
    RecordImage sign(kSignReplyMinBytes);
    // The reply names user 100, the same user the application and the enter data have. The body
    // has the smallest length named for a reply, and its fields are placed through the shared
    // offsets so that they follow a change of layout.
    sign.Int(kSignReplyUserOffset, 100).Text(kSignReplyTextOffset, "0123456789abcdef0123456789abcdef");
    sign.Int(kSignReplyCookieOffset, 1);
    out.Write("sign-reply", 2, Image(sign));
    out.Write("sign-reply-frame", 0, CopyDataFrame(CD_SIGN_REPLY, Image(sign)));
}

// --------------------------------------------------------------------------------------------------- chat mark-up

// Lines the client writes and a notice with links; the first byte picks the size ceiling and the links flag
// (0: 300 without links, as for chat; 9: 3000 with links, as for the downloaded notice).
void MarkupSeeds(const fs::path& top)
{
    const SeedFolder out(top, "markup_fuzz");
    auto write = [&out](const std::string& name, std::uint8_t mode, const std::string& text) {
        // The check parses with the 300 ceiling and without links whatever `mode` says, and asks
        // just for a result that is not empty. It shows that the text gives some output, not that
        // links are found.
        Check(!ParseMarkup(text, 300, false).empty(), name);
        out.Write(name, mode, std::vector<std::uint8_t>(text.begin(), text.end()));
    };
    const std::string name = Gbk(u8"张三");
    write("welcome", 0, Gbk(u8" 欢迎来到<s=180,c=10715996,e=b>象棋一区\r\n<> 您的位置：大厅 第3桌\r\n"));
    write("chat-line", 0, " " + name + Gbk(u8"说：<c=8421440>你好<s=5000,e=bi>大字<>\r\n"));
    write("face-echo", 0, Gbk(u8" 我说：<><z=7>\r\n"));
    write("system-notice", 1, Gbk(u8" <z=lk系统通知> <c=255>李四<>领取了<c=255>100<>两银子奖励到游戏 \r\n"));
    write("notice-links", 9,
          Gbk(u8"<notify><e=ul,c=16711680,l=http://a.cn/x?type=1>点此<> <l=http://x.cn/a,s=400,e=lp>签名<>\r\n"
              u8"http://www.example.cn/ 看看\r\n"));
    // The pairs starting with \x81 are two-byte GBK characters whose second byte equals an ASCII
    // character: backslash, bar, b and p. A parser going byte by byte would take them for mark-up.
    // The text also nests tags and ends in one that is left open.
    write("unterminated", 8, "a<b<c=255>x>y<z=12<f=\x81\x5C\x81\x7C,e=\x81\x62>\x81\x70<");
    // Both values end in a two-byte character at the edge of a round size: 30 + 2 = 32 bytes and
    // 254 + 2 = 256. A limit of 31 or 255 bytes would fall in the middle of that character.
    write("long-values", 9,
          "<f=" + std::string(30, 'A') + Gbk(u8"中") + ",e=l,l=" + std::string(254, 'h') + Gbk(u8"中") + ">x");
}

// ---------------------------------------------------------------------------------------------------- chat lines

// Notification bodies of the chat lines, what a user types, a player slot and a game's result; the first byte
// picks the line (modulo 18, in the order of the target's switch).
void ChatLineSeeds(const fs::path& top)
{
    const SeedFolder out(top, "chat_lines_fuzz");
    RecordImage chat(112);
    // The text holds a mark-up tag as if the user had typed it, so the line builder meets tags
    // inside foreign text.
    chat.Int(0, 2002).Text(48, Gbk(u8"你好<c=255>红"));
    out.Write("chat", 0, Image(chat));
    RecordImage record(100);
    record.Int(0, 1001).Int(8, 8).Text(36, Gbk(u8"旧话"));
    out.Write("chat-record", 1, Image(record));
    RecordImage call(40);
    call.Int(0, 2002).Int(16, 1001).Int(20, 0);
    out.Write("call", 2, Image(call));
    RecordImage amulet(68);
    amulet.Int(0, 1).Int(4, 1001).Int(8, 2002).Int(36, 5).Int(40, 7);
    out.Write("amulet", 3, Image(amulet));
    RecordImage box(28);
    box.Int(0, 1001).Int(8, 3).Int(12, 2000).Int(20, 50).Int(24, 1);
    out.Write("safe-box", 4, Image(box));
    RecordImage recharge(116);
    recharge.Int(0, 2002).Int(4, 2).Int(12, 77).Int(24, 5000).Int(32, 1000).Int(40, 1).Int(112, 1);
    out.Write("recharge", 5, Image(recharge));
    RecordImage score(16);
    score.Int(0, 1001).Int(4, 4).Int(12, -12);
    out.Write("score", 6, Image(score));
    RecordImage lottery(80);
    lottery.Int(4, 1).Int(8, 1).Int(12, 3).Int(16, 2).Int(20, 12).Int(24, 5).Int(28, 10);
    lottery.Text(32, Gbk(u8"话费卡")).Text(48, "A7K2");
    out.Write("lottery-result", 11, Image(lottery));
    RecordImage broadcast(180);
    // The name has an opening bracket that is not closed, which tests how a name is set into a
    // marked-up line.
    broadcast.Int(16, 1).Text(20, Gbk(u8"幸运<儿")).Text(52, Gbk(u8"抽中大奖"));
    out.Write("broadcast", 12, Image(broadcast));
    RecordImage notice(272);
    notice.Text(16, Gbk(u8"服务器将在<c=255>5<>分钟后维护"));
    // This is the one body here that is run through its line builder before it is written. The
    // notice carries its own tags.
    Check(!SystemNoticeLine(notice.Data(), notice.Size()).empty(), "system-notice");
    out.Write("system-notice", 13, Image(notice));
    // What the user types stays UTF-8 and does not pass through Gbk. It contains a character of
    // four bytes that GBK does not have, followed by a long run of three-byte ones. The cast is
    // needed where u8 literals are of type char8_t.
    const std::string typed =
        reinterpret_cast<const char*>(u8"好棋😀象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋象棋");
    out.Write("typed", 14, std::vector<std::uint8_t>(typed.begin(), typed.end()));
    PlayerSlot slot{};
    slot.userId = 2002;
    slot.chairNo = 1;
    slot.tableNo = 4;
    GbkCopyField(slot.userName, sizeof slot.userName, Gbk(u8"对手"));
    // Writes the structure's bytes as they lie in memory, so this seed follows the layout of
    // PlayerSlot and changes with it.
    out.Write("slot", 15, BytesOf(slot));
    RecordImage result(632);
    // Values come in pairs four bytes apart, one for each chair: 160 and 164, then 288 and 292.
    // The two texts are 16 bytes apart. One change is negative and one positive, so both signs
    // occur.
    result.Int(8, 2).Int(160, 1875).Int(288, -20).Int(164, 2650).Int(292, 15);
    result.Text(416, Gbk(u8"三段")).Text(432, Gbk(u8"九段"));
    out.Write("game-result", 16, Image(result));
}

// The notification router's seeds: one realistic body per notification id, first the index of the id in the
// framework's list (the target picks the id by it), for the table the target sets up (users 7 and 8 seated at
// table 3, user 9 watching chair 1).
void NotifySeeds(const fs::path& top)
{
    const SeedFolder out(top, "notify_fuzz");
    const auto write = [&out](const char* name, int id, const RecordImage& body) {
        // The stored byte is the id's position in the list, not the id, so reordering the list
        // changes the seeds. The bound is tested before the element is read, and an id that is not
        // in the list ends the run through Check. The position has to fit into one byte.
        std::size_t index = 0;
        while (index < std::size(kFrameworkNotifyIds) && kFrameworkNotifyIds[index] != id)
            ++index;
        Check(index < std::size(kFrameworkNotifyIds), name);
        out.Write(name, static_cast<std::uint8_t>(index), Image(body));
    };
    const std::vector<RecordImage> two = {Wire(7, 0, "red"), Wire(8, 1, Gbk(u8"黑方"))};
    RecordImage stats(4 + 2 * 52);
    // After the count come two entries of 52 bytes, at 4 and 56. The user id lies 16 bytes into an
    // entry, hence 20 for user 7 and 72 for user 8. The second entry has just its id filled in.
    stats.Int(0, 2).Int(20, 7).Int(28, 50).Int(32, 900).Int(36, 3).Text(40, Gbk(u8"大师")).Int(72, 8);
    write("player-stats", NTF_PLAYER_STATS, stats);
    write("player-left", NTF_PLAYER_LEFT, RecordImage(28).Int(4, 1).Int(8, 1).Int(20, -10));
    write("chat", NTF_CHAT, RecordImage(128).Int(0, 8).Text(48, Gbk(u8"你好")));
    write("chat-record", NTF_CHAT_RECORD, RecordImage(64).Int(0, 8).Int(8, 8).Text(36, "hello"));
    write("call-player", NTF_CALL_PLAYER, RecordImage(40).Int(0, 8).Int(16, 7));
    // User 10 is new to the table, while the leave seed below names user 9, who is already
    // watching there. Each event so fits the state the target sets up.
    write("watcher-enter", NTF_WATCHER_ENTER, RecordImage(56).Int(0, 10));
    write("watcher-leave", NTF_WATCHER_LEAVE, RecordImage(4).Int(0, 9));
    write("end-no-silver", NTF_END_NO_SILVER, RecordImage(4).Int(0, 8));
    write("end-no-score", NTF_END_NO_SCORE, RecordImage(4).Int(0, 8));
    write("end-score-limit", NTF_END_SCORE_LIMIT, RecordImage(4).Int(0, 8));
    write("end-player-games", NTF_END_PLAYER_GAMES, RecordImage(16).Int(0, 8).Int(12, 50));
    write("end-table-games", NTF_END_TABLE_GAMES, RecordImage(12).Int(8, 20));
    // The count of 2 at word 8 goes with two pairs of values, at 28 and 32 and, 32 bytes further
    // on, at 60 and 64.
    write("end-closed-hours", NTF_END_CLOSED_HOURS,
          RecordImage(92).Int(8, 2).Int(28, 800).Int(32, 1330).Int(60, 1200).Int(64, 2330));
    write("end-server-text", NTF_END_SERVER_TEXT, RecordImage(40).Text(8, Gbk(u8"服务器维护")));
    write("session-closed", NTF_SESSION_CLOSED, RecordImage(96).Text(32, Gbk(u8"比赛结束|http://127.0.0.1/s")));
    write("safebox", NTF_SAFEBOX_NOTICE, RecordImage(28).Int(0, 8).Int(4, 1).Int(8, 1).Int(12, 100));
    // The 3 at word 8 is the number of the table the target sets up, so the body speaks of the
    // table the users are at.
    write("table-changed", NTF_TABLE_CHANGED, Body(68, {{8, 3}, {12, 0}, {16, 2}}, two));
    write("score-amulet", NTF_SCORE_AMULET, RecordImage(68).Int(4, 7).Int(36, 5));
    RecordImage names(416);
    names.Int(0, 7).Text(4, "renamed").Int(52, 8).Text(56, Gbk(u8"新名字"));
    write("names-changed", NTF_NAMES_CHANGED, names);
    write("recharge", NTF_RECHARGE, RecordImage(116).Int(0, 8).Int(4, 2).Int(24, 500).Int(112, 1));
    write("balance", NTF_BALANCE_UPDATE, RecordImage(156).Int(0, 8).Int(4, 2).Int(8, 1).Int(24, 900).Int(152, 1));
    write("score-result", NTF_SCORE_RESULT, RecordImage(16).Int(0, 8).Int(8, 1).Int(12, 25));
    write("table-extra", NTF_TABLE_EXTRA, RecordImage(16).Int(0, 1));
    write("new-clothes", NTF_NEW_CLOTHES, RecordImage(12).Int(0, 8).Int(4, 1).Int(8, 4));
    write("membership", NTF_MEMBERSHIP, RecordImage(12).Int(0, 8).Int(4, 1).Int(8, 1));
    write("lottery-info", NTF_LOTTERY_INFO, RecordImage(64).Int(0, 1).Text(40, "lottery"));
    write("lottery-info-2", NTF_LOTTERY_INFO_2, RecordImage(48).Int(0, 1).Text(24, "lottery"));
    write("lottery-result", NTF_LOTTERY_RESULT, RecordImage(64).Int(4, 1).Text(32, "prize").Text(48, "code"));
    write("lottery-broadcast", NTF_LOTTERY_BROADCAST, RecordImage(80).Int(16, 1).Text(20, "who").Text(52, "won"));
    write("system-notice", NTF_SYSTEM_NOTICE, RecordImage(48).Text(16, Gbk(u8"系统通知")));
    write("user-enter", NTF_USER_ENTER_TABLE, Wire(11, 2, "new"));
    write("user-leave", NTF_USER_LEAVE_TABLE, RecordImage(32).Int(0, 8).Int(4, 1).Int(28, 3));
    // Ends in 8 extra bytes numbered 1 to 8 behind the two players, unlike the random-table body
    // of AppBodySeeds, which stops after the players.
    RecordImage random = Body(64, {{4, 12}, {8, 2}, {12, 7}, {16, 8}}, two, 8);
    write("random-table", NTF_RANDOM_TABLE, random);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted. A wrong call returns 2 and touches no folder; a failure
    // during the work returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qnbe-fuzz-seeds <folder>\n");
        return 2;
    }
    try {
        const fs::path top = argv[1];
        // The calls do not depend on each other, as each fills a folder of its own. The first
        // exception skips the rest: folders finished before it hold new seeds, and those of later
        // calls keep whatever they had.
        RecordSeeds(top);
        ImageSeeds(top);
        IniSeeds(top);
        Base64Seeds(top);
        DecodeSeeds(top);
        PacketSeeds(top);
        AppBodySeeds(top);
        ConnSeeds(top);
        LobbySeeds(top);
        MarkupSeeds(top);
        ChatLineSeeds(top);
        NotifySeeds(top);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qnbe-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
