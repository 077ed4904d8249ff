#pragma once
// The panel's choice controls: radio groups that report the clicked item, and
// the frequency box with its editable text.

#include <QComboBox>
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace corvale {

// Items laid out in columns, filled row by row; -1 when none is selected.
class RadioGroup final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY(RadioGroup)
public:
    RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent);

    int itemIndex() const;
    // Selects an item without raising clicked().
    void setItemIndex(int index);
    int itemCount() const { return static_cast<int>(m_items.size()); }
    QRadioButton *item(int index) const { return m_items.at(index); }

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    // The user clicked an item (also by keyboard).
    void clicked(int index);

private:
    void arrangeItems();
    void updateTabStop();

    QButtonGroup *m_buttons;
    QList<QRadioButton *> m_items;
    int m_columns;
};

// Editable frequency text with the list of frequencies. Leaving it for another
// control of the window raises left().
class FrequencyBox final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY(FrequencyBox)
public:
    explicit FrequencyBox(QWidget *parent);
    // Shows a text without raising editTextChanged().
    void showText(const QString &text);

signals:
    void left();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace corvale
