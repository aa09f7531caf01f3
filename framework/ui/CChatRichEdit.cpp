/*
 * Turns chat mark-up into formatted runs, images and anchors at the end of a QTextDocument.
 * AppendMarkup splits a text and hands each piece to AppendMarkupPiece, which inserts the face and
 * then the text, either as a stored link or through InsertText, where web addresses can become
 * links. Images and anchors are named under two private schemes: FaceResource decodes the names
 * made by FaceUrl, and LinkTextOf those made by LinkHref when a link is clicked. Link and size
 * settings affect only text appended after they are set.
 */
#include "framework/ui/CChatRichEdit.h"

#include "framework/ChatFaces.h"
#include "framework/ui/WindowsFonts.h"
#include "platform/CImageKit.h"
#include "platform/qt/ImageDraw.h"
#include "platform/qt/QtText.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

const QString kFaceScheme = QStringLiteral("qnbe-face");
const QString kLinkScheme = QStringLiteral("qnbe-link");

// Addresses the automatic detector makes links: web addresses up to a blank, a quote, an angle bracket or a
// character outside ASCII; trailing punctuation stays text.
const QRegularExpression& AddressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?://|www\.)[!#-;=?-~]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Red sits in the lowest byte, so 0x0000FF is pure red.
QColor ColorOf(std::uint32_t colorRef)
{
    return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                  static_cast<int>((colorRef >> 16) & 0xFF));
}

QTextCharFormat CharFormatOf(const ChatFormat& format)
{
    QTextCharFormat result;
    // Heights are in twentieths of a point: 180 becomes 9 points.
    result.setFontPointSize(format.height / 20.0);
    result.setForeground(ColorOf(format.color));
    QString face = FromGbk(format.face);
    if (face.isEmpty())
        face = FromGbk(chat_markup::DefaultFace());
    result.setFontFamilies(QStringList{face});
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    result.setFontUnderline(format.underline);
    return result;
}

// The view's document: it asks the view for every resource, so it never falls back on reading a file itself.
class FaceDocument : public QTextDocument
{
public:
    explicit FaceDocument(CChatRichEdit* view) : QTextDocument(view), m_view(view) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override { return m_view->FaceResource(type, name); }

private:
    CChatRichEdit* m_view;
};

} // namespace

CChatRichEdit::CChatRichEdit(QWidget* parent) : QTextBrowser(parent)
{
    SubstituteWindowsFonts();
    // The document has to be installed before the undo and block-count settings below, because
    // those act on whichever document the view holds at that moment. As its parent, the view also
    // deletes it.
    setDocument(new FaceDocument(this));
    // With this off, anchorClicked is still emitted; only the browser's own navigation to the
    // address stops.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    document()->setMaximumBlockCount(kMaxBlocks);
    connect(this, &QTextBrowser::anchorClicked, this, &CChatRichEdit::OnAnchorClicked);
}

void CChatRichEdit::SetDefaultFont()
{
    QFont font(FromGbk(chat_markup::DefaultFace()));
    font.setPointSizeF(ChatFormat::kDefaultHeight / 20.0);
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    document()->setDefaultFont(font);
    setFont(font);
}

void CChatRichEdit::SetFaceDir(const std::string& folder)
{
    m_faceDir = folder;
    ++m_faceDirGeneration; // images of the former folder are not taken for the new one
}

QUrl CChatRichEdit::FaceUrl(int number) const
{
    // Generation 2 and face 15 give "qnbe-face:2/15"; FaceResource splits the path at the slash to
    // get both numbers back.
    return QUrl(QStringLiteral("%1:%2/%3").arg(kFaceScheme).arg(m_faceDirGeneration).arg(number));
}

QString CChatRichEdit::LinkHref(const std::string& text)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Encoding the GBK bytes keeps the address pure ASCII, so the exact bytes come back from the
    // QUrl. "a b" becomes "qnbe-link:a%20b".
    return kLinkScheme + QLatin1Char(':') + QString::fromLatin1(bytes.toPercentEncoding());
}

std::string CChatRichEdit::LinkTextOf(const QUrl& href)
{
    if (href.scheme() != kLinkScheme)
        return std::string();
    // The path is taken still fully encoded so that it is decoded exactly once: a text "%41"
    // travels as "%2541" and returns as "%41", not "A".
    return QByteArray::fromPercentEncoding(href.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// A null image is the one failure result, for a number out of range, an empty path and a file that
// does not load alike; callers test isNull.
QImage CChatRichEdit::LoadFace(int number) const
{
    if (number < chat_markup::kMinFace || number > chat_markup::kMaxFace)
        return QImage();
    const std::string path = FaceImagePath(m_faceDir, number);
    if (path.empty())
        return QImage();
    CImageKit image;
    if (!image.Load(path, ImageFormat::Bmp))
        return QImage();
    return ToQImage(image);
}

QVariant CChatRichEdit::loadResource(int type, const QUrl& name)
{
    return FaceResource(type, name);
}

QVariant CChatRichEdit::FaceResource(int type, const QUrl& name) const
{
    if (type != QTextDocument::ImageResource || name.scheme() != kFaceScheme)
        return QVariant();
    const QStringList parts = name.path().split(QLatin1Char('/'));
    bool generationOk = false;
    bool numberOk = false;
    // The order of the tests matters, since toInt sets generationOk before it is read. A part that
    // is no number converts to 0, which would match the initial generation 0 without the flag.
    if (parts.size() != 2 || parts[0].toInt(&generationOk) != m_faceDirGeneration || !generationOk)
        return QVariant();
    const QImage image = LoadFace(parts[1].toInt(&numberOk));
    // An unreadable number also converts to 0, so the flag is needed beside the image test to keep
    // it from being served as face 0.
    return numberOk && !image.isNull() ? QVariant(image) : QVariant();
}

bool CChatRichEdit::InsertFaceBitmap(int number)
{
    // A face that cannot be read is left out like a missing one; the rest of the text goes on.
    const QImage image = LoadFace(number);
    if (image.isNull())
        return false;
    const QUrl url = FaceUrl(number);
    // Registered under its name, the picture is found by the document without reading the file
    // again through FaceResource.
    document()->addResource(QTextDocument::ImageResource, url, image);
    QTextImageFormat format;
    format.setName(url.toString());
    format.setWidth(image.width());
    format.setHeight(image.height());
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle); // centred on the line like the text around it
    // A separate cursor moved to the end keeps the insertion independent of where the user has
    // clicked or selected.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(format);
    return true;
}

void CChatRichEdit::InsertText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format)
{
    if (!m_autoUrl) {
        cursor.insertText(text, format);
        return;
    }
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = AddressPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString address = match.captured();
        while (!address.isEmpty() && QStringLiteral(".,;:!?)'").contains(address.back()))
            address.chop(1);
        if (address.size() <= 4 || (address.size() <= 8 && address.contains(QLatin1String("://"))))
            continue; // a bare "www." or "http://"
        if (match.capturedStart() > done)
            cursor.insertText(text.mid(done, match.capturedStart() - done), format);
        QTextCharFormat linkFormat = format;
        linkFormat.setAnchor(true);
        linkFormat.setAnchorHref(LinkHref(ToGbk(address)));
        linkFormat.setFontUnderline(true);
        linkFormat.setForeground(QColor(0, 0, 238));
        cursor.insertText(address, linkFormat);
        done = match.capturedStart() + address.size();
    }
    if (done < text.size())
        cursor.insertText(text.mid(done), format);
}

void CChatRichEdit::AppendMarkupPiece(std::string_view piece)
{
    if (piece.empty())
        return;
    const MarkupPiece parsed = ParseMarkupPiece(piece, m_sizeCeiling, m_linksAllowed);
    if (parsed.face)
        InsertFaceBitmap(*parsed.face);
    if (parsed.text.empty())
        return;

    QTextCharFormat format = CharFormatOf(parsed.format.format);
    QTextCursor cursor(document());
    // The end is taken after the face has gone in, so the text lands behind the picture.
    cursor.movePosition(QTextCursor::End);
    const QString text = FromGbk(parsed.text);
    if (parsed.format.format.link) {
        // The table is keyed by the same GBK bytes that LinkHref encodes, so the text a click
        // reports can be passed straight to FindLink.
        m_links.Store(parsed.text, parsed.format);
        format.setAnchor(true);
        format.setAnchorHref(LinkHref(parsed.text));
        cursor.insertText(text, format);
    } else {
        InsertText(cursor, text, format);
    }
}

void CChatRichEdit::AppendMarkup(const std::string& text)
{
    for (const std::string_view piece : SplitMarkupPieces(text))
        AppendMarkupPiece(piece);
    // Scrolling happens once per text; a caller that uses AppendMarkupPiece directly has to scroll
    // itself.
    ScrollToEnd();
}

void CChatRichEdit::ScrollToEnd()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

std::string CChatRichEdit::FindLink(const std::string& text, int& sign) const
{
    return m_links.FindLink(text, sign);
}

void CChatRichEdit::OnAnchorClicked(const QUrl& href)
{
    const std::string text = LinkTextOf(href);
    // An empty text means the anchor was not made by LinkHref, or carried nothing, and no signal
    // is sent.
    if (!text.empty())
        emit LinkClicked(text);
}
