// The face picker of the chat pane: a small popup grid of face buttons, 10 to a row, one 24 x 24 cell per face
// with the face drawn at 20 x 20 (white shows the background), its tooltip from the face folder's "face.ini".
// Every face it offers can be sent: the files "<n>.bmp" with n from 1 to 999, at most 256 of them, by number.
// A click hides the picker and has the owner send the face. It hides itself when the user clicks elsewhere.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class CGameChatView;
class CSkinButton;

class CFaceWnd : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCell = 24;
    static constexpr int kIcon = 20;
    static constexpr int kColumns = 10;
    static constexpr int kWidth = kCell * kColumns;

    // The picker of `owner` (who sends the faces), with the faces of `folder` (ending in "/").
    CFaceWnd(CGameChatView* owner, const std::string& folder, QWidget* parent = nullptr);

    // Loads the folder's faces into the grid (again); the number of faces.
    int LoadFaces();
    int GetFaceCount() const { return static_cast<int>(m_buttons.size()); }
    // The button of the n-th face shown (from 0), null outside.
    CSkinButton* GetFaceButton(int index) const;
    // The face number of the n-th button.
    int GetFaceNumber(int index) const;
    // Places the picker with its bottom-right corner at the top-right corner of `anchor` and shows it.
    void ShowAt(const QWidget& anchor);
    // A face button was clicked.
    void OnFaceClicked(int number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGameChatView* m_owner;
    std::string m_folder;
    std::vector<CSkinButton*> m_buttons;
    std::vector<int> m_numbers;
};
