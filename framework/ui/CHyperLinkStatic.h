// A static text shown as a link: link colour, another colour while the mouse is over it, a hand cursor and a
// tooltip that shows the link's target. It has no click action of its own. Hovering follows the mouse entering
// and leaving the control (and ends when it is hidden or disabled); the control never holds the mouse.
#pragma once

#include <QLabel>
#include <QString>

#include <cstdint>

class CHyperLinkStatic : public QLabel
{
    Q_OBJECT

public:
    // A link showing the text; PreSubclassWindow runs at once.
    explicit CHyperLinkStatic(const QString& text, QWidget* parent = nullptr);

    // Takes the text as the target when none is set, sets the link font, fits the control to its text when
    // asked to, and sets the cursor and tooltip.
    void PreSubclassWindow();
    // Resizes the control to its text in the link font (only with fit to text), keeping the side its alignment
    // anchors.
    void FitLinkToText();

    void SetLinkColors(std::uint32_t link, std::uint32_t visited, std::uint32_t hover);
    void SetVisited(bool visited);
    void SetUnderline(bool underline);
    void SetFitToText(bool fit) { m_fitToText = fit; }
    void SetLinkTarget(const QString& target);
    const QString& GetLinkTarget() const { return m_target; }
    bool IsHovering() const { return m_hovering; }
    // The colour the text is drawn in now.
    QColor CurrentColor() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetHovering(bool hovering);
    void UpdateColor();

    QColor m_linkColor{0, 0, 238};
    QColor m_visitedColor{85, 26, 139};
    QColor m_hoverColor;
    bool m_hovering = false;
    bool m_visited = false;
    bool m_underline = false;
    bool m_fitToText = false;
    QString m_target;
};
