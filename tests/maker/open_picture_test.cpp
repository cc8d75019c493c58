// The picture-opening dialog's filter and preview pane: GIF files drawn through the picture
// loader, an animated one by a running painter that ends with the pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "gif/extensions.h"
#include "gif/gif_image.h"
#include "platform/open_picture_dialog.h"

namespace {

// A GIF of frames 10 x 10, frame i filled with entry i of a red, green, blue table.
std::string WriteGif(int frames) {
    tabulon::TGIFImage image;
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    image.Header->ColorMap.LoadFromRGBTriples(rgb, 3);
    for (int i = 0; i < frames; ++i) {
        auto* frame = new tabulon::TGIFSubImage(&image);
        image.Frames->Add(frame);
        frame->SetFrameRect(0, 0, 10, 10);
        frame->Pixels.assign(100, uint8_t(i));
        auto* control = new tabulon::TGIFGraphicControlExtension(frame);
        control->SetDelay(5);
        frame->Extensions.Add(control);
    }
    const std::string file = testing::TempDir() + "preview_" + std::to_string(::getpid()) + "_" +
                             std::to_string(frames) + ".gif";
    image.SaveToFile(file);
    return file;
}

TEST(OpenPictureDialog, FilterListsTheGifFormat) {
    tabulon::RegisterGIFImage();
    const std::string filter = platform::TOpenPictureDialog::Filter().toStdString();
    EXPECT_NE(filter.find("GIF Image (*.gif)"), std::string::npos) << filter;
    EXPECT_NE(filter.find("All pictures ("), std::string::npos);
}

TEST(OpenPictureDialog, PreviewDrawsGifsAndAnimatesThem) {
    tabulon::RegisterGIFImage();
    const std::string still = WriteGif(1), moving = WriteGif(3);
    auto preview = std::make_unique<platform::TPicturePreview>();
    preview->resize(200, 190);
    preview->ShowFile(still);
    ASSERT_NE(preview->Picture().Graphic(), nullptr) << still;
    QImage shot = preview->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(200, 190));
    EXPECT_EQ(QColor(shot.pixel(100, 95)), QColor(255, 0, 0));  // centred
    EXPECT_NE(QColor(shot.pixel(89, 95)), QColor(255, 0, 0));   // not enlarged
    EXPECT_NE(QColor(shot.pixel(100, 84)), QColor(255, 0, 0));

    preview->ShowFile(moving);
    preview->grab();
    auto* gif = dynamic_cast<tabulon::TGIFImage*>(preview->Picture().Graphic());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Painters.Count(), 1);
    preview.reset();  // the image goes, its painter stops first
    std::remove(still.c_str());
    std::remove(moving.c_str());
}

}  // namespace
