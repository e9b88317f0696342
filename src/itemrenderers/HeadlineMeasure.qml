import QtQuick
import Skarnel

// Headline tiles measured from a headline's own font and paddings, for all nodes at once: the
// page's columns or tiles, built or not.
HeadlineHeights {
    required property HeadlineItemRenderer prototype
    font: prototype.labelDisplay.font
    lineHeight: prototype.labelDisplay.lineHeight
    paddingLeft: prototype.paddingLeft
    paddingRight: prototype.paddingRight
    paddingTop: prototype.paddingTop
    paddingBottom: prototype.basePaddingBottom
    childrenPaddingBottom: prototype.childrenPaddingBottom
    childrenPaddingRight: prototype.childrenPaddingRight
}
