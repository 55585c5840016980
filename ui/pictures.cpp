#include "pictures.h"

#include <QImageReader>
#include <QString>
#include <utility>

static void InitPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace kelvoria {

void LoadPictures() {
    static const bool loaded = (InitPictures(), true);
    (void)loaded;
}

namespace {
QImage Read(const char* file_name) {
    LoadPictures();
    QImageReader reader(QStringLiteral(":/pictures/") + QString::fromLatin1(file_name), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
}  // namespace

QPixmap Picture(const char* file_name) {
    return QPixmap::fromImage(Read(file_name));
}

QPixmap CompactPicture(const char* file_name) {
    QImage image = Read(file_name);
    if (!image.hasAlphaChannel()) {
        // In place: the buffer shrinks, no second copy is made.
        image.convertTo(QImage::Format_RGB888);
    }
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

QIcon ProgramIcon() {
    return QIcon(Picture("icon.png"));
}

}  // namespace kelvoria
