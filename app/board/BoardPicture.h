#pragma once

// Where the board picture "res/board.png" has its grid. The asset generator draws the lines
// through these points and the board geometry puts pieces on them and reads taps from them;
// both include this header, so the picture and the scenes cannot drift apart.
//
// The picture is 9 x 11.5 pitches. The grid is symmetric about the picture's centre, so the
// picture turned by 180 degrees has its crossings on the same points.
namespace app::boardpicture {

inline constexpr double kPitchesWide = 9.0;
inline constexpr double kPitchesHigh = 11.5;
inline constexpr double kColumnStart = 0.52;   // pitches from the left edge to file 0
inline constexpr double kColumnPitch = 0.995;  // pitches between files
inline constexpr double kRowPitch = 1.01494;   // pitches between ranks
// The picture's size in points: pitches of 18 points.
inline constexpr double kPitchPoints = 18.0;
inline constexpr double kWidthPoints = kPitchesWide * kPitchPoints;
inline constexpr double kHeightPoints = kPitchesHigh * kPitchPoints;

// Fraction of the width from the left edge where file `column` runs (fractions of a column
// lie between files).
constexpr double columnX(double column) {
    return (kColumnStart + kColumnPitch * column) / kPitchesWide;
}

// Fraction of the height from the bottom edge where rank `row` runs; row 0 is the top rank.
constexpr double rowYFromBottom(double row) {
    return (kPitchesHigh / 2 + (4.5 - row) * kRowPitch) / kPitchesHigh;
}

// The same from the top edge, as image rows count.
constexpr double rowYFromTop(double row) {
    return 1.0 - rowYFromBottom(row);
}

// The inverses: the (fractional) file and rank at a fraction of the width from the left and
// of the height from the bottom.
constexpr double columnAt(double fractionX) {
    return (fractionX * kPitchesWide - kColumnStart) / kColumnPitch;
}

constexpr double rowAt(double fractionFromBottom) {
    return 4.5 - (fractionFromBottom * kPitchesHigh - kPitchesHigh / 2) / kRowPitch;
}

}  // namespace app::boardpicture
