#include "game/board/MoveRecord.h"

#include "game/board/ByteFields.h"

namespace {

template <typename Walker, typename Record> void Walk(Walker& w, Record& m)
{
    w.Int32(m.piece);
    w.Int32(m.captured);
    w.Int32(m.timeUsed);
    w.Int32(m.fromRow);
    w.Int32(m.fromColumn);
    w.Int32(m.toRow);
    w.Int32(m.toColumn);
    w.Int32(m.flags);
    for (auto& c : m.chased)
        w.Int32(c);
    w.Bytes(m.text);
}

} // namespace

void EncodeMoveRecord(const MoveRecord& move, unsigned char* out)
{
    FieldWriter w(out);
    Walk(w, move);
}

MoveRecord DecodeMoveRecord(const unsigned char* in)
{
    MoveRecord m;
    FieldReader r(in);
    Walk(r, m);
    return m;
}
