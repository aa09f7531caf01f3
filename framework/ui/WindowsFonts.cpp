#include "framework/ui/WindowsFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <mutex>

namespace {

// Screen-hinted CJK fonts first: at the 9-point size of chat and lists WenQuanYi Micro Hei stays crisp where the
// Ming faces of AR PL UMing turn thin; the brush faces map onto AR PL UKai.
const QStringList kPlain = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("AR PL UMing CN"),
                            QStringLiteral("Noto Sans CJK SC")};
const QStringList kBrush = {QStringLiteral("AR PL UKai CN"), QStringLiteral("WenQuanYi Micro Hei")};

} // namespace

void SubstituteWindowsFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList installed = QFontDatabase::families();
        auto available = [&installed](const QStringList& wanted) {
            QStringList found;
            for (const QString& family : wanted)
                if (installed.contains(family, Qt::CaseInsensitive))
                    found << family;
            return found;
        };
        const QStringList plain = available(kPlain);
        const QStringList brush = available(kBrush);
        const char16_t* plainFaces[] = {
            u"宋体", u"新宋体", u"SimSun",   u"NSimSun",         u"仿宋", u"仿宋_GB2312", u"FangSong",
            u"黑体", u"SimHei", u"微软雅黑", u"Microsoft YaHei", u"幼圆", u"隶书"};
        const char16_t* brushFaces[] = {u"楷体", u"楷体_GB2312", u"KaiTi", u"华文行楷", u"华文楷体"};
        for (const char16_t* face : plainFaces)
            if (!installed.contains(QString::fromUtf16(face)) && !plain.isEmpty())
                QFont::insertSubstitutions(QString::fromUtf16(face), plain);
        for (const char16_t* face : brushFaces)
            if (!installed.contains(QString::fromUtf16(face)) && !brush.isEmpty())
                QFont::insertSubstitutions(QString::fromUtf16(face), brush);
    });
}

QString ResolvedFontFamily(const QString& face)
{
    SubstituteWindowsFonts();
    return QFontInfo(QFont(face)).family();
}
