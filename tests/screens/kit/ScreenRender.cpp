/*
 * Renders a graphics scene or a widget to an image and saves it as a PNG under the render folder.
 * The scene and widget overloads render first, then go through the image overload, which makes the
 * name's subfolders and passes the picture to SavePicture.
 */
#include "tests/screens/kit/ScreenRender.h"

#include "gui/Style.h"
#include "model/FileSave.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImageWriter>
#include <QPainter>
#include <QWidget>

namespace Marevane::Testing {

QString ScreenRenderFolder()
{
    return QStringLiteral(MAREVANE_SCREEN_RENDER_DIR);
}

QImage RenderScreen(QGraphicsScene& scene, const QRectF& area)
{
    // An empty area takes the scene rectangle; toSize rounds, so 800.4 by 600.6 gives 800 by 601.
    const QRectF source = area.isEmpty() ? scene.sceneRect() : area;
    QImage picture(source.size().toSize(), QImage::Format_ARGB32);
    // Filled first so the scene's transparent parts show the main background.
    picture.fill(MainBackgroundColor);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps the source onto the picture from its origin, so an offset area still lands at the top
    // left.
    scene.render(&painter, QRectF(QPointF(0, 0), source.size()), source);
    painter.end();
    return picture;
}

QImage RenderScreen(QWidget& widget)
{
    return widget.grab().toImage();
}

bool SavePicture(const QImage& picture, const QString& path, int quality)
{
    // QImage::save would take a write the disk cut short for a saved picture.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    // A failed encoding returns false before anything is written to the path.
    return writer.write(picture) && SaveWholeFile(path, bytes, FileSaveMode::Replace);
}

QString SaveScreenRender(const QImage& picture, const QString& name)
{
    const QString path = QDir(ScreenRenderFolder()).filePath(name + QStringLiteral(".png"));
    // For "battle/map-5x5" the folder "battle" is made first; either step failing answers an empty
    // path.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !SavePicture(picture, path)) return QString();
    return path;
}

QString SaveScreenRender(QGraphicsScene& scene, const QString& name, const QRectF& area)
{
    return SaveScreenRender(RenderScreen(scene, area), name);
}

QString SaveScreenRender(QWidget& widget, const QString& name)
{
    return SaveScreenRender(RenderScreen(widget), name);
}

} // namespace Marevane::Testing
