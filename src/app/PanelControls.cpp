#include "app/PanelControls.h"

#include "ui/Failures.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace corvale {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_buttons(new QButtonGroup(this))
    , m_columns(std::max(columns, 1))
{
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        m_items.append(button);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
    connect(m_buttons, &QButtonGroup::idToggled, this, guard([this] { updateTabStop(); }));
    updateTabStop();
}

void RadioGroup::updateTabStop()
{
    // Tab enters a group at its selected item (the first when none is selected);
    // the arrow keys move between the items.
    const int stop = std::max(itemIndex(), 0);
    for (int i = 0; i < itemCount(); ++i)
        m_items.at(i)->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    Guarded([&] {
        QGroupBox::resizeEvent(event);
        arrangeItems();
    });
}

void RadioGroup::arrangeItems()
{
    // Items share the space inside the frame evenly, row by row; the style
    // decides where the title ends and the frame begins.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const QRect area = frame.adjusted(4, 1, -2, -1);
    const int count = itemCount();
    const int rows = (count + m_columns - 1) / m_columns;
    if (rows == 0)
        return;
    const int rowHeight = area.height() / rows;
    const int columnWidth = area.width() / m_columns;
    for (int i = 0; i < count; ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_items.at(i)->setGeometry(area.x() + column * columnWidth, area.y() + row * rowHeight, columnWidth,
                                   rowHeight);
    }
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < itemCount()) {
        m_items.at(index)->setChecked(true);
        return;
    }
    if (QAbstractButton *checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
        updateTabStop();
    }
}

FrequencyBox::FrequencyBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // Completion would turn a typed letter into a whole list text; every
    // keystroke must reach the frequency rule as typed.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
}

void FrequencyBox::showText(const QString &text)
{
    if (currentText() == text)
        return;
    const QSignalBlocker blocker(this);
    const int item = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        setCurrentIndex(item);
    setEditText(text);
}

void FrequencyBox::focusOutEvent(QFocusEvent *event)
{
    Guarded([&] {
        QComboBox::focusOutEvent(event);
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit left();
    });
}

} // namespace corvale
