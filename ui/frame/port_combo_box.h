// The communications bar's port box: a drop-down list whose field and list show the port colour,
// and which tells its owner before it drops down (the owner may open a connection then). With the
// focus its field has a ring inside its border.
#pragma once

#include <QColor>
#include <QComboBox>

#include <functional>

class CPortComboBox final : public QComboBox {
    Q_OBJECT

public:
    explicit CPortComboBox(QWidget* parent = nullptr);

    void SetColours(const QColor& background, const QColor& text);
    void showPopup() override;

    QColor m_bkColor{255, 255, 255};
    QColor m_textColor{0, 0, 0};
    std::function<void()> m_onDropDown;

protected:
    void paintEvent(QPaintEvent* event) override;
};
