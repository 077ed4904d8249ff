#include "print/PictureButton.h"

#include "ui/Pictures.h"

#include <QAction>
#include <QKeySequence>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <array>
#include <string>

namespace corvale::report {

namespace {

constexpr int PictureLeft = 5;
constexpr int CaptionLeft = 25;
constexpr int PictureSize = 16;

// The file names of the pictures, in the order of PictureButton::Picture.
constexpr std::array<const char *, 9> PictureNames{"previous", "next",  "zoom-out", "zoom-100", "zoom-in",
                                                   "save-pdf", "setup", "print",    "close"};
static_assert(static_cast<std::size_t>(PictureButton::Picture::Close) + 1 == PictureNames.size());

QIcon pictureIcon(PictureButton::Picture picture)
{
    const std::string name = std::string("preview-") + PictureNames[static_cast<std::size_t>(picture)];
    QIcon icon;
    icon.addFile(PicturePath(name.c_str()), QSize(), QIcon::Normal);
    icon.addFile(PicturePath((name + "-disabled").c_str()), QSize(), QIcon::Disabled);
    return icon;
}

} // namespace

PictureButton::PictureButton(Picture picture, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
    , m_picture(picture)
    , m_icon(pictureIcon(picture))
    , m_caption(caption)
{
}

void PictureButton::setCaptionShown(bool shown)
{
    if (shown == captionShown())
        return;
    setText(shown ? m_caption : QString());
    if (!shown)
        setShortcut(QKeySequence::mnemonic(m_caption));
}

void PictureButton::setAction(QAction *action)
{
    setEnabled(action->isEnabled());
    connect(this, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, this, &QWidget::setEnabled);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int top = (height() - PictureSize) / 2;
    const int pictureLeft = caption.isEmpty() ? (width() - PictureSize) / 2 : PictureLeft;
    m_icon.paint(&painter, QRect(pictureLeft, top, PictureSize, PictureSize), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    if (!caption.isEmpty()) {
        const QRect place(CaptionLeft, 0, width() - CaptionLeft, height());
        style()->drawItemText(&painter, place, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), caption, QPalette::ButtonText);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace corvale::report
