#pragma once

#include <QString>
#include <opencv2/core/mat.hpp>

// How a camera's templates and ignore masks (named by DataFolders) are read and written.
namespace ImageFiles {

// Reads a BMP (or any image Qt reads) into an 8-bit grey (CV_8UC1) or a 32-bit colour
// (CV_8UC4, bytes B, G, R, x) matrix. Nothing comes back when the file is missing, unreadable,
// not of the given size or not of the bit depth of the wanted type.
cv::Mat read(const QString &path, int width, int height, int type);

// Writes an 8-bit grey image as an 8-bit indexed BMP with a grey colour table and a colour
// image as an RGB BMP. The file is written under a hidden temporary name and renamed into
// place, so a listing never shows a half-written template; the folder is created if needed.
bool write(const QString &path, const cv::Mat &image, QString *error = nullptr);

} // namespace ImageFiles
