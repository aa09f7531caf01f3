// The framework's flat push button: it lights up while the mouse is over it, carries an icon (with a grey variant
// for the resting state) beside or instead of its caption, takes six colours, shows a tooltip, can act as a check
// box, turns a double click into two clicks and passes the focus on when it is disabled. The chat pane's face
// button and the face picker's cells are made of it.
//
// Colours (COLORREF), by index: 0 background and 1 caption while hovered or pressed, 2 background and 3 caption
// at rest, 4 background while focused (neither hovered nor pressed), 5 caption while focused (kept; the caption
// takes 1 or 3). Icon 0 is shown while the button is pressed or hovered (in check mode: pressed or checked),
// icon 1, when there is one, otherwise.
//
// Setters answer 0 on success, 3 for a colour index above 5, 5 for a shift outside -255 to 255, 6 for a push
// style other than 0 and 1; a repaint flag repaints the whole button.
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

class CSkinButton : public QPushButton
{
    Q_OBJECT

public:
    // How the resting icon is made.
    enum class RestingIcon { None, Grey };

    explicit CSkinButton(const QString& text = QString(), QWidget* parent = nullptr);

    // Sets the icons; a null active icon leaves the button without an image. The button keeps copies.
    int SetButtonIcons(const QPixmap& active, const QPixmap& resting);
    int SetButtonIcons(const QPixmap& active, RestingIcon resting);
    // Loads the compiled-in icons ":/icons/<id>.png"; a resting id of 0 means none, -2 a grey copy of the active
    // icon. 1 (no image then) when an icon cannot be read.
    int SetButtonIconIds(int activeId, int restingId);
    // Style 0 moves a pressed image and caption by (1, 1), style 1 by (0, 2).
    int SetPushOffset(int style, bool repaint);
    // Colours 0, 2 and 4 become the palette's button colour, 1, 3 and 5 its button text colour.
    int ResetButtonColors(bool repaint);
    int SetButtonColor(int index, std::uint32_t colorRef, bool repaint);
    // Adds one amount to the three channels of a colour, as much of `shift` as keeps every channel in 0-255, so
    // the channels keep their differences.
    int ShiftButtonColor(int index, int shift, bool repaint);
    std::uint32_t GetButtonColor(int index) const;
    // Check mode: clicks toggle the checked state.
    void SetCheckMode(bool on) { m_checkMode = on; }
    bool IsCheckMode() const { return m_checkMode; }
    // Only in check mode: stores the state.
    int SetButtonChecked(bool checked, bool repaint);
    bool GetButtonChecked() const { return m_checked; }
    // Sets the tooltip's text (a null text does nothing) and shows or silences it.
    int SetButtonTip(const QString& text, bool activate);
    // Makes the tooltip ready (silenced) when it is not.
    void EnsureButtonTip();
    // The web address opened by a click (http and https only), at most 259 bytes kept.
    int SetButtonUrl(const char* url);
    const std::string& GetButtonUrl() const { return m_url; }
    // Flat look (hover tracking) or the classic 3-D look.
    void SetFlat(bool flat);
    bool IsHovering() const { return m_hovering; }

    // Where an image of the size goes in the item rectangle, moving the caption rectangle right of it when
    // there is a caption; a pressed image moves by the push offset (not in check mode).
    QRect PlaceButtonImage(bool hasCaption, const QRect& item, QRect& caption, bool pressed, int width,
                           int height) const;
    // A grey copy of an icon: every pixel that is not black gets the grey 0.299 R + 0.587 G + 0.114 B, alpha kept.
    static QPixmap MakeGreyIcon(const QPixmap& icon);

protected:
    // Drawing steps, in the order paintEvent runs them; a derived button changes one step by overriding it.
    virtual int DrawButtonBackground(QPainter& painter, const QRect& rect);
    virtual int DrawButtonBorder(QPainter& painter, const QRect& rect);
    virtual void DrawButtonIcon(QPainter& painter, bool hasCaption, const QRect& item, QRect& caption, bool pressed,
                                bool disabled);
    virtual void DrawButtonText(QPainter& painter, const QString& text, const QRect& item, QRect caption,
                                bool pressed, bool disabled);
    // Runs after a click: takes the focus, toggles the check state or opens the web address.
    virtual void OnClicked();

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool IsPressedLook() const;
    void EndHover();
    void Repaint(bool repaint);

    int m_imageMargin = 3;
    QPoint m_pushOffset{1, 1};
    bool m_flat = true;
    bool m_hovering = false;
    bool m_checkMode = false;
    bool m_checked = false;
    bool m_tipReady = false;
    std::array<std::uint32_t, 6> m_colors{};
    std::array<QPixmap, 2> m_icons;
    QString m_tip;
    std::string m_url;
};
