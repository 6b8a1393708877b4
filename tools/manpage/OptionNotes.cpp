/*
 * Holds the hand-written prose of the manual page's option entries and group introductions as two
 * compile-time tables, and gives read-only access to them. Each note pairs an option name, in
 * upper case with its two hyphens, with a value word (FILE, K/N, RRGGBB or empty), a description,
 * the errors the option can give and its default, the last two often empty. Each section names the
 * option where a group begins, with a title and an introductory paragraph. OptionNotes and
 * OptionSections hand out the whole tables in declaration order, and FindOptionNote looks up one
 * note by name. Nothing is mutable, so callers need no call order and share the same data.
 */
#include "manpage/OptionNotes.h"

namespace tolvane::manpage {

namespace {

// The bit-depth options (--BMP-BPP and the like) need no note: their text is
// made from the format catalogue.
constexpr OptionNote kNotes[] = {
    // The run and its paths.
    {"--INPUT", "FILE",
     "What to convert: a PNG file, a list file (.txt or .lst, one path per line) or a folder, whose PNG files "
     "are converted together with those of its subfolders. A value with an extension (a dot in its last part) "
     "is a file, anything else a folder. Relative paths are taken from the current folder, \"..\" included. "
     "Giving an input is what makes the run a console run.",
     "a file must exist and not be empty, else \"Error: Invalid input file\"; a folder that does not exist "
     "gives \"Error: Invalid input folder\"",
     ""},
    {"--OUTPUT", "PATH",
     "The folder the outputs are written to. It must exist; it is not created. A relative folder is taken "
     "from the current folder. Without this option the outputs go to the input folder, or beside the input "
     "file.",
     "a folder that does not exist gives \"Error: Invalid output folder\"",
     ""},
    {"--CONVERSION", "EXT",
     "The output format, named by its extension in lower case. Without this option the output format is bmp.",
     "an extension that is not an output format, \"JPG\" in capitals included, gives "
     "\"Error: Invalid conversion type\"",
     ""},
    {"--DEBUG", "",
     "Print an account of the input, the output and every setting the conversion uses before converting, and "
     "one line for each file while converting.",
     "", ""},
    {"--QUIET", "", "Leave out the banner, the progress lines and the summary. Errors are still printed.", "", ""},
    {"--PAUSE", "", "Wait for a key press before the program ends.", "", ""},
    {"--DRY-RUN", "",
     "Check and gather as usual, then print, for each file in the order it would be converted, the input, "
     "\" -> \" and the output it would get, with the names the mask and the counters would give; convert "
     "and write nothing. A note in brackets follows an output that would replace an existing file or an "
     "input of the run, collide with the output of another file, not be written, or be left alone by "
     "--skip-existing. The status is 0, or 2 when a check fails.",
     "", ""},
    {"--PROFILE", "FILE",
     "Apply the options held in the profile FILE at this point of the command line (see PROFILES): the "
     "profile overrides the options before it, the options after it override the profile.",
     "a profile that cannot be read stops the command line at once with \"Error: Invalid profile file\"", ""},
    {"--THREADS", "N",
     "How many files are converted at once: 1 converts them one after the other, 0 one per processor the "
     "process may run on (its affinity, as taskset sets it), but no more than a cgroup's CPU quota (cpu.max) "
     "allows, rounded up. The outputs, their names and numbers, the file dates and the debug lines (but the "
     "Threads line) are the same whatever the number. A text watermark that shows %n% or %rnd% converts one "
     "file at a time. -d prints the number and where it came from.",
     "", "0 (one per usable processor)"},
    {"--SHARD", "K/N",
     "Convert only part K of N of the gathered files (0 <= K < N): those whose position in the set, counted "
     "from 0, leaves K when divided by N. Every task gathers and orders the same set, so N tasks started with "
     "K = 0 to N-1 over a shared file system convert each file exactly once, on one machine or many. "
     "\"env/N\" takes K from the first variable set of SLURM_ARRAY_TASK_ID, JOB_COMPLETION_INDEX, "
     "PARALLEL_SEQ (less one) and TOLVANE_SHARD_INDEX. With shards, %n% is the file's position in the whole "
     "set plus 1, so names are the same whichever task converts a file (in a single run %n% counts the files "
     "converted); %rnd% is refused. The summary and a --dry-run show the task's own files. An output never replaces an input "
     "of another task.",
     "a value that is not K/N or env/N with 0 <= K < N, a missing or bad index variable, %rnd% in the mask "
     "or the watermark, or an output folder inside the input folder when the output format is an input "
     "format, give an error and status 2",
     ""},
    {"--MEMORY-LIMIT", "SIZE",
     "How much memory the files in progress may take together, in bytes or with K, M, G or T (units of 1024): "
     "512M, 4G. Each file counts by what its conversion needs at its peak (the decoded picture and the working "
     "copies), so a batch of giant pictures converts fewer at a time; a file that alone needs more fails "
     "without being decoded.",
     "a size that is not a positive number with an optional unit: \"Invalid memory-limit value\"",
     "half of the physical memory, or of the cgroup's memory.max when that is lower (-d says which)"},

    {"--REPORT", "FILE",
     "Write one line per input to FILE, a JSON object (JSON Lines): \"input\", \"output\" (empty when none was "
     "named), \"outcome\" (\"converted\", \"skipped\" or \"failed\"), \"reason\" (a stable word: "
     "cannot-open, cannot-read, wrong-kind, not-a-picture, format-not-enabled, damaged, too-large, "
     "memory-limit, out-of-memory, step-failed, module-missing, cannot-write, writer-failed, cannot-place, "
     "name-leaves-folder, replaces-input, path-too-long, empty-file, not-found or unknown; empty unless "
     "failed), \"reason_text\" (the words of the \"Error: \" line), \"bytes\" (of the output written) and "
     "\"milliseconds\" (from the file's start to its output in place). Each line is written whole as its "
     "file is done, so a run that is killed leaves the lines of the files it finished. Paths are JSON "
     "strings; a byte that is not UTF-8 is written as \\u00XX. With --shard=K/N each task writes its own "
     "file, FILE with \".K\" put before its extension (report.jsonl: report.3.jsonl). Not written by --dry-run.",
     "a file that cannot be created gives an error and status 2", ""},

    // Input decoding.
    {"--DDS-LOAD-AS", "", "Channel order DDS input is loaded in.", "", ""},
    {"--GIF-FRAME-LOADING", "", "Which frame of a GIF input is loaded.", "", ""},
    {"--ICO-FRAME-LOADING", "", "Which image of an icon input is loaded.", "", ""},
    {"--PSD-COLOR-MODE", "", "Colour model PSD input is loaded in.", "", ""},
    {"--RAW-LOAD-AS", "", "Bit depth camera raw input is loaded at.", "", ""},
    {"--RAW-HEADER-SIZE", "", "Bytes to skip at the start of a headerless raw input.", "", ""},
    {"--RAW-WIDTH", "", "Width of a headerless raw input, in pixels.", "", ""},
    {"--RAW-HEIGHT", "", "Height of a headerless raw input, in pixels.", "", ""},
    {"--RAW-TONE-MAPPING", "", "Tone mapping applied to high dynamic range raw input.", "", ""},
    {"--TIFF-FRAME-LOADING", "", "Which page of a multi-page TIFF input is loaded.", "", ""},
    {"--INPUT-FORMATS", "LIST",
     "Input extensions gathered from folders and lists, comma-separated: png, jpg, jpeg, tif, tiff, webp, bmp, "
     "gif, avif, jxl, or all. Each file's first bytes decide its real format; a file whose content does not "
     "match its extension fails. Every format is checked before it is decoded.",
     "an extension that cannot be read gives an error and status 2", ""},

    // Output formats.
    {"--BMP-COMPRESSION", "", "Compression of bmp output.", "", ""},
    {"--BMP-COLOR-TABLE", "",
     "Colour table of 8-bit bmp output: AUTO writes a full 256-entry table, EXACT one that holds only the "
     "colours the pixels use.",
     "", ""},
    {"--EXR-COMPRESSION", "", "Compression of exr output.", "", ""},
    {"--JPG-QUALITY", "", "Quality of jpg output, from 1 (smallest file) to 100 (best picture).", "", ""},
    {"--JPG-CHROMA", "", "Chroma subsampling of jpg output.", "", ""},
    {"--JPG-SAVE-AS", "",
     "How jpg output is encoded: STANDARD, SIMPLE and OPTIMIZED are baseline variants, PROGRESSIVE loads in "
     "passes.",
     "", ""},
    {"--PNG-COMPRESSION", "", "zlib compression level of png output.", "", ""},
    {"--PNG-INTERLACED", "", "Write png output interlaced.", "", ""},
    {"--TGA-COMPRESSION", "", "Compression of tga output.", "", ""},
    {"--TIFF-COMPRESSION", "", "Compression of tiff output.", "", ""},
    {"--TIFF-COLOR-MODE", "", "Colour model of tiff output.", "", ""},
    {"--WEBP-QUALITY", "", "Quality of webp output: 1 to 99 lossy, 100 lossless.", "", ""},
    {"--WEBP-EFFORT", "",
     "Time the webp encoder spends to make the file smaller, from 0 (fastest) to 6 (smallest); 4 by default.",
     "", ""},
    {"--AVIF-QUALITY", "", "Quality of avif output: 1 to 99 lossy, 100 lossless; 60 by default.", "", ""},
    {"--AVIF-SPEED", "", "Speed of the avif encoder, from 0 (slowest, smallest) to 10 (fastest); 6 by default.",
     "", ""},
    {"--AVIF-CHROMA", "",
     "Chroma subsampling of lossy avif output: 444 keeps full colour, 422 halves it across, 420 (the default) "
     "across and down. Lossless output always keeps full colour.",
     "", ""},
    {"--JXL-QUALITY", "",
     "Quality of jxl output: 1 to 99 lossy (90, the default, is visually lossless), 100 lossless.", "", ""},
    {"--JXL-EFFORT", "", "Effort of the jxl encoder, from 1 (fastest) to 9 (smallest); 7 by default.", "", ""},

    // Transform and adjustment.
    {"--ROTATION-TYPE", "",
     "SIMPLE grows the canvas to hold the whole turned image and fills the uncovered corners with the back "
     "colour; ADVANCED turns about the centre and keeps the canvas size.",
     "", ""},
    {"--ROTATION", "DEGREES", "Turn the image by this many degrees; only 1 to 359 turn.",
     "", ""},
    {"--ROTATION-BACK-COLOR", "RRGGBB", "Colour of the corners a simple rotation uncovers.", "", ""},
    {"--WIDTH", "", "Target width, in the unit of --width-unit.", "", ""},
    {"--WIDTH-UNIT", "", "Unit of --width: pixels or percent of the image's width.", "", ""},
    {"--HEIGHT", "", "Target height, in the unit of --height-unit.", "", ""},
    {"--HEIGHT-UNIT", "", "Unit of --height: pixels or percent of the image's height.", "", ""},
    {"--KEEP-ASPECT-RATIO", "",
     "Keep the image's proportions when resizing: a landscape or square image is fitted by the target width, "
     "a portrait image by the target height.",
     "", ""},
    {"--RESIZE-TYPE", "", "ALLIMAGES resizes every image, LARGEIMAGES leaves images alone that are smaller "
     "than the target in both directions.", "", ""},
    {"--RESIZE-ALGORITHM", "", "Resampling filter used when resizing.", "", ""},
    {"--FLIP-HORIZONTAL", "", "Mirror the image left to right.", "", ""},
    {"--FLIP-VERTICAL", "", "Mirror the image top to bottom.", "", ""},
    {"--BRIGHTNESS", "", "Change the brightness by this many percent.", "", ""},
    {"--CONTRAST", "", "Change the contrast by this many percent.", "", ""},
    {"--GAMMA", "", "Apply this gamma; 1 leaves the image as it is.", "", ""},
    {"--INVERT", "", "Invert the colours.", "", ""},
    {"--GREYSCALE", "", "Turn the image to shades of grey.", "", ""},
    {"--THRESHOLD", "LEVEL",
     "Turn the image to black and white at this level, 0 to 255.", "", ""},
    {"--DITHER", "", "Dither the image to black and white with this algorithm.", "", ""},

    // Frame.
    {"--FR-SOLID-LEFT", "PIXELS", "Width of the frame's left side.", "", ""},
    {"--FR-SOLID-RIGHT", "PIXELS", "Width of the frame's right side.", "", ""},
    {"--FR-SOLID-TOP", "PIXELS", "Height of the frame's top side.", "", ""},
    {"--FR-SOLID-BOTTOM", "PIXELS", "Height of the frame's bottom side.", "", ""},
    {"--FR-SOLID-LEFT-COLOR", "RRGGBB", "Colour of the frame's left side.", "", ""},
    {"--FR-SOLID-RIGHT-COLOR", "RRGGBB", "Colour of the frame's right side.", "", ""},
    {"--FR-SOLID-TOP-COLOR", "RRGGBB", "Colour of the frame's top side.", "", ""},
    {"--FR-SOLID-BOTTOM-COLOR", "RRGGBB", "Colour of the frame's bottom side.", "", ""},
    {"--FR-SOLID-OPACITY", "", "Opacity of the whole frame, from 0 (invisible) to 255 (opaque).", "", ""},

    // Text watermark.
    {"--WM-TEXT", "",
     "Stamp this text on every image. The text may hold the tokens of "
     "FILENAME MASK, and %eol% for a line break.",
     "", ""},
    {"--WM-FONT", "FAMILY",
     "Font family of the watermark text. A family that is not installed (nor configured as an alias of an "
     "installed one) is refused rather than replaced.",
     "", ""},
    {"--WM-FONT-SIZE", "POINTS", "Size of the watermark text, in points.", "", ""},
    {"--WM-FONT-LEADING", "PIXELS", "Extra space between lines of the watermark text; may be negative.", "", ""},
    {"--WM-FONT-COLOR", "RRGGBB", "Colour of the watermark text.", "", ""},
    {"--WM-FONT-STYLE", "", "Style of the watermark text.", "", ""},
    {"--WM-FONT-EFFECT", "", "Line drawn with the watermark text. Note the spelling STRIKETHROUGHT.", "", ""},
    {"--WM-TEXT-ANTIALIASING", "", "Draw the watermark text anti-aliased.", "", ""},
    {"--WM-TEXT-ALIGNMENT", "", "Alignment of the lines within the watermark block.", "", ""},
    {"--WM-TEXT-PADDING", "PIXELS", "Margin around the text inside the watermark block.", "", ""},
    {"--WM-TEXT-OPACITY", "", "Opacity of the watermark text, from 0 (invisible) to 255 (opaque).", "", ""},
    {"--WM-BACK-COLOR", "RRGGBB", "Colour of the block behind the watermark text.", "", ""},
    {"--WM-BACK-OPACITY", "", "Opacity of the block behind the watermark text, 0 to 255.", "", ""},
    {"--WM-TEXT-BOUNDARY", "", "Area the text watermark is placed in: the whole image, or the area inside "
     "the frame.", "", ""},
    {"--WM-TEXT-POSITION", "", "Where the text watermark is anchored.", "", ""},
    {"--WM-TEXT-X-OFFSET", "PIXELS", "Horizontal distance of the text watermark from its anchoring edge.", "", ""},
    {"--WM-TEXT-Y-OFFSET", "PIXELS", "Vertical distance of the text watermark from its anchoring edge.", "", ""},
    {"--WM-TEXT-ROTATION", "DEGREES", "Turn the text watermark by this many degrees; only 1 to 359 turn.", "", ""},
    {"--WM-TEXT-SIZE", "", "Size mode of the text watermark; the only mode is FIXED.", "", ""},

    // Picture watermark.
    {"--WM-IMAGE", "FILE", "Stamp this picture (PNG, JPEG or BMP) on every image.", "", ""},
    {"--WM-IMAGE-GREYSCALE", "", "Turn the watermark picture grey.", "", ""},
    {"--WM-IMAGE-OPACITY", "", "Opacity of the watermark picture, from 0 (invisible) to 255 (opaque).", "", ""},
    {"--WM-IMAGE-BOUNDARY", "", "Area the picture watermark is placed in: the whole image, or the area "
     "inside the frame.", "", ""},
    {"--WM-IMAGE-POSITION", "", "Where the picture watermark is anchored.", "", ""},
    {"--WM-IMAGE-X-OFFSET", "PIXELS", "Horizontal distance of the picture watermark from its anchoring edge.",
     "", ""},
    {"--WM-IMAGE-Y-OFFSET", "PIXELS", "Vertical distance of the picture watermark from its anchoring edge.", "",
     ""},
    {"--WM-IMAGE-ROTATION", "DEGREES", "Turn the picture watermark by this many degrees; only 1 to 359 turn.",
     "", ""},
    {"--WM-IMAGE-SIZE", "", "Size mode of the picture watermark; the only mode is FIXED.", "", ""},

    // Output naming.
    {"--FILENAME-MASK", "MASK",
     "How output files are named (see FILENAME MASK). The mask is lower-cased before its tokens are "
     "expanded, so literal text comes out in lower case.",
     "", ""},
    {"--FILE-TIMESTAMP", "",
     "Modification time of the outputs: CURRENT leaves the time of writing, ORIGINAL copies the input's, "
     "CUSTOM sets --file-timestamp-custom.",
     "", ""},
    {"--FILE-TIMESTAMP-CUSTOM", "SECONDS",
     "The time CUSTOM sets, as seconds since 1970-01-01 00:00:00 counted in local time.", "",
     "the time the run starts"},
    {"--NO-SUBFOLDERS", "",
     "Write every output straight into the output folder instead of the subfolder matching the input's.", "",
     ""},
    {"--SKIP-EXISTING", "",
     "What to do with a file whose output already exists: NO converts it again; YES leaves it alone; OLDER "
     "converts it only when the input was changed after the output was written. Run the same command again "
     "with YES or OLDER to resume an interrupted batch. A file left alone is counted in the summary "
     "(\"Files skipped: N\"), listed with --debug (\"[SKIPPED] Output exists: \" and the output). With YES or "
     "OLDER, %n% is the file's place in the set (see FILENAME MASK), so names do not shift between runs, "
     "even when a file fails. Converted outputs carry the input's modification time to the nanosecond with "
     "--file-timestamp=original, so OLDER leaves them alone on the next run. The desktop has the same setting on the Advanced "
     "page of Preferences.",
     "", ""},

    // Metadata and colour.
    {"--METADATA", "",
     "Which of the input's metadata the outputs keep: ALL (the default) keeps the colour profile, Exif, XMP, "
     "the text chunks and the density; ICC keeps only the colour profile and the density; NONE keeps "
     "nothing.",
     "", ""},
    {"--TO-SRGB", "",
     "Convert the pixels from the input's colour profile (or from its gamma and chromaticities) to sRGB, "
     "with the perceptual intent, before any other colour step. The output is then tagged sRGB when "
     "--metadata keeps the profile. Inputs without colour information are taken as sRGB and left alone.",
     "", ""},
};

// Each entry gives the option that opens a group, the group's title and an introductory paragraph,
// which may be empty. The entries follow the same order as the groups in kNotes. The opening
// option is matched against the program's option table, not against kNotes. That is why
// "--BMP-BPP" can open the output group although it has no note. Per ManPage.h, a section whose
// opening option is not in the option table makes the page build fail. Renaming or removing an
// option that opens a group therefore means updating its entry here.
constexpr OptionSection kSections[] = {
    {"--INPUT", "Run and paths", ""},
    {"--DDS-LOAD-AS", "Input decoding",
     "These settings belong to input formats this version does not read: it converts PNG input only. They "
     "are accepted and stored, and change nothing in a conversion."},
    {"--BMP-BPP", "Output formats",
     "Each output format has its own settings; only those of the run's output format are used and checked. "
     "A bit depth of 0 lets the program pick the depth from the image."},
    {"--ROTATION-TYPE", "Transform and adjustment",
     "The steps run in this order: rotation, resizing, flipping, colour correction, greyscale, threshold or "
     "dithering."},
    {"--FR-SOLID-LEFT", "Frame", "A solid frame drawn over the image's edges, each side in its own colour."},
    {"--WM-TEXT", "Text watermark", ""},
    {"--WM-IMAGE", "Picture watermark", "The later of --wm-text and --wm-image decides which watermark is used."},
    {"--FILENAME-MASK", "Output naming", ""},
    {"--METADATA", "Metadata and colour",
     "The colour profile is written to jpg, png, tiff, webp, avif, jxl, psd and jp2; Exif and XMP to jpg, "
     "png, tiff, webp, avif and jxl; the density to jpg, png, tiff, bmp, psd and jp2; the texts (Title, Author, Description, "
     "Copyright, Comment and the other registered PNG keywords) to png text chunks, the jpg comment and the "
     "tiff description, artist and copyright tags. The other formats (bmp, dds, exr, gif, hdr, ico, j2k, "
     "jng, jxr, pbm, pcx, pfm, pgm, ppm, tga, wbmp, xpm) carry no colour profile. A profile is not written "
     "for grey or 1-bit outputs of a colour input, nor after greyscale, threshold or dithering. After a "
     "rotation or a flip the Exif and XMP orientation is set to 1 (top-left). The density is kept through "
     "resizing in percent and in pixels alike, so the print size follows the pixel size."},
};

}  // namespace

std::span<const OptionNote> OptionNotes() { return kNotes; }

// Finds a note by its exact option name, as the table spells it. For example,
// FindOptionNote("--SHARD") returns the entry whose value word is "K/N", while "--shard" or
// "SHARD" find nothing. The comparison is by content and case-sensitive, and no case folding or
// hyphen handling is done here. The returned pointer points into kNotes, which has static storage
// duration, so it stays valid for the life of the program and must not be freed.
const OptionNote* FindOptionNote(std::string_view name) {
    // The search is linear and walks kNotes in declaration order, so if a name were listed twice,
    // the first entry would win. Binding by reference is what lets the function return the array
    // element's own address rather than the address of a loop copy.
    for (const OptionNote& note : kNotes)
        if (note.name == name) return &note;
    // A null result means the option has no hand-written note. The bit-depth options such as
    // --BMP-BPP are expected to give this result, because their text comes from the format
    // catalogue. Callers must check for null before reading any fields.
    return nullptr;
}

// Like OptionNotes, this returns a view of the whole static kSections array, in its declared order
// and without copying. Each entry's opening option marks the point where a new group starts in the
// option listing.
std::span<const OptionSection> OptionSections() { return kSections; }

}  // namespace tolvane::manpage
