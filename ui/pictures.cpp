/*
 * Registers the compiled-in pictures once and reads each by file name as PNG; every reader
 * registers first, so callers need no setup.
 */
#include "pictures.h"

#include <QImageReader>
#include <QString>

static void InitPictures() {
    Q_INIT_RESOURCE(pictures);
}

namespace kelvoria {

void LoadPictures() {
    // A static's initializer runs only once, so later calls skip the registration.
    static const bool loaded = (InitPictures(), true);
    (void)loaded;
}

QPixmap Picture(const char* file_name) {
    LoadPictures();
    QImageReader reader(QStringLiteral(":/pictures/") + QString::fromLatin1(file_name), "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon ProgramIcon() {
    return QIcon(Picture("icon.png"));
}

}  // namespace kelvoria
