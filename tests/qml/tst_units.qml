import QtQuick
import QtQuick.Controls
import QtTest
import Skarnel
import SkarnelTest

// Text sizes follow the platform's font setting while the program runs, through the bindings
// that ask Units.text() for them, and come out in the whole pixels that a font size written as
// dp(N) * textScale got in a compiled binding (cut off, not rounded).
TestCase {
    id: testCase
    name: "Units"

    Label {
        id: label
        text: "Aa"
        font.pixelSize: Units.text(22)
    }
    Item {
        id: floored
        width: Math.floor(Units.text(22))
    }

    function cleanupTestCase() {
        TestFonts.setPixelSize(16)
    }

    function test_text_data() {
        return [
            { tag: "layout font", pixels: 16, scale: 1 },
            { tag: "desktop's smaller font", pixels: 12, scale: 1 },
            { tag: "150 %", pixels: 24, scale: 1.5 },
            { tag: "175 %", pixels: 28, scale: 1.75 },
            { tag: "200 %", pixels: 32, scale: 2 },
            { tag: "odd size", pixels: 19, scale: 19 / 16 },
        ]
    }

    function test_text(data) {
        TestFonts.setPixelSize(data.pixels)
        compare(Units.textScale, data.scale)
        // Existing bindings follow the new setting.
        compare(label.font.pixelSize, Math.trunc(Units.dp(22) * data.scale))
        compare(floored.width, Math.floor(Units.dp(22) * data.scale))
        // The whole pixels of dp(N) * textScale: multiplied in another order, 28 at 150 % would be
        // 27.999... and lose a pixel.
        for (const size of [19, 20, 21, 22, 24, 26, 28, 30, 32, 300, 420])
            compare(Units.text(size), Math.floor(Units.dp(size) * data.scale), "text(" + size + ")")
    }
}
