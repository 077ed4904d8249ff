#include "app/PanelControls.h"

#include "failures/FailureRoute.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace corvale {

namespace {

// The panel's groups are small and fixed: a compact circle, close to its text,
// leaves room between the columns and between the rows at every scale.
class CompactRadioStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 10;
        case PM_RadioButtonLabelSpacing:
            return 3;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

QStyle *compactRadioStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new CompactRadioStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
    , m_buttons(new QButtonGroup(this))
    , m_columns(std::max(columns, 1))
{
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setStyle(compactRadioStyle());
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
    // Rows share the height inside the frame evenly. Each column is as wide as
    // its widest item and the space left over goes between the columns, so a
    // text never runs into the next circle. The style decides where the title
    // ends and the frame begins.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const QRect area = frame.adjusted(4, 0, -2, 0);
    const int count = itemCount();
    const int rows = (count + m_columns - 1) / m_columns;
    if (rows == 0)
        return;
    const int rowHeight = area.height() / rows;
    QList<int> widths(m_columns, 0);
    for (int i = 0; i < count; ++i) {
        int &width = widths[i % m_columns];
        width = std::max(width, m_items.at(i)->sizeHint().width());
    }
    int used = 0;
    for (const int width : widths)
        used += width;
    const int gap = m_columns > 1 ? std::max(0, (area.width() - used) / m_columns) : 0;
    QList<int> lefts(m_columns, area.x());
    for (int column = 1; column < m_columns; ++column)
        lefts[column] = lefts[column - 1] + widths[column - 1] + gap;
    for (int i = 0; i < count; ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        const int width = column == m_columns - 1 ? area.right() + 1 - lefts[column] : widths[column] + gap;
        m_items.at(i)->setGeometry(lefts[column], area.y() + row * rowHeight, width, rowHeight);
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
