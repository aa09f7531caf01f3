// The chat display: a read-only text view that appends chat mark-up texts (see framework/ChatMarkup.h), shows
// each piece in its format, embeds numbered face images from the face folder before the piece's text, and makes
// link pieces anchors it remembers by their displayed text.
//
// Links are never followed by the view: a click (or keyboard activation) on a link emits LinkClicked with the
// displayed text (GBK), and the owner resolves it with FindLink (no entry: the text itself is the address, as for
// addresses found by the automatic detector). The document keeps the newest kMaxBlocks lines (the oldest are
// dropped) and the link table the newest ChatLinkTable::kMaxEntries link texts, so a long stay never stops
// showing new lines. Clearing the text keeps the link table.
#pragma once

#include "framework/ChatMarkup.h"

#include <QImage>
#include <QTextBrowser>
#include <QUrl>

#include <string>
#include <string_view>

class QTextCursor;

class CChatRichEdit : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr int kMaxBlocks = 2000;

    explicit CChatRichEdit(QWidget* parent = nullptr);

    // Appends one mark-up text (GBK) at the end and scrolls to it.
    void AppendMarkup(const std::string& text);
    // Appends one piece of a text: its face image, then its text in its format.
    void AppendMarkupPiece(std::string_view piece);
    // Inserts the face image of that number from the face folder at the end; false (nothing inserted) when the
    // number is outside 0..999 or the file is missing or no picture.
    bool InsertFaceBitmap(int number);

    // The default font: "宋体" at 9 points (shown in an installed CJK font), the format of untagged text.
    void SetDefaultFont();
    // The target stored for a displayed link text and its sign flag; empty, sign untouched, without an entry.
    std::string FindLink(const std::string& text, int& sign) const;
    // Whether appended text has its web addresses made links (http://, https://, ftp://, www.).
    void EnableAutoUrl(bool on) { m_autoUrl = on; }
    // The face folder, ending in "/" (the platform folder's "Share/Image/face/").
    void SetFaceDir(const std::string& folder);
    // Whether the "l" effect of a tag may make a link.
    void AllowLinks(bool on) { m_linksAllowed = on; }
    // Upper bound for "s=" in twips.
    void SetSizeCeiling(int twips) { m_sizeCeiling = twips; }
    // Puts the view at the end of the text.
    void ScrollToEnd();

    int GetSizeCeiling() const { return m_sizeCeiling; }
    bool LinksAllowed() const { return m_linksAllowed; }
    bool AutoUrlEnabled() const { return m_autoUrl; }
    const std::string& GetFaceDir() const { return m_faceDir; }
    const ChatLinkTable& GetLinkTable() const { return m_links; }

    // The document name of a face image, and the anchor of a displayed link text.
    QUrl FaceUrl(int number) const;
    static QString LinkHref(const std::string& text);
    // The displayed text (GBK) an anchor of LinkHref carries; empty for any other address.
    static std::string LinkTextOf(const QUrl& href);
    // The picture a document name stands for: a face image of the current face folder, nothing for any other name.
    QVariant FaceResource(int type, const QUrl& name) const;

signals:
    // A link was clicked; text is its displayed text (GBK).
    void LinkClicked(const std::string& text);

protected:
    // Only face images are ever loaded (FaceResource); the view fetches nothing else, no files, no network.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QImage LoadFace(int number) const;
    void InsertText(QTextCursor& cursor, const QString& text, const QTextCharFormat& format);
    void OnAnchorClicked(const QUrl& href);

    int m_sizeCeiling = chat_markup::kDefaultSizeCeiling;
    std::string m_faceDir;
    int m_faceDirGeneration = 0;
    bool m_linksAllowed = true;
    bool m_autoUrl = false;
    ChatLinkTable m_links;
};
