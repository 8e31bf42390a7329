<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>FileChooser</name>
    <message>
        <source>Open AVI Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>General:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streams:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fps:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sampling Rate:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Company:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t open the AVI file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file isn&apos;t the AVI file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is corrupted!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file can&apos;t be read!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a read failed; nothing after it was read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>reading stopped at the budget of 16 KiB a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file ends before a chunk that its headers place there</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Resources</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open AVI File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Kelvara</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Kelvara</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kelvara::app::AboutDialog</name>
    <message>
        <source>Version %1, Kelvara team</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © 2026 the authors</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kelvara::app::HeaderDetailsDialog</name>
    <message>
        <source>Microseconds per frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum bytes per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initial frames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Suggested buffer size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bits per pixel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Samples per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Average bytes per second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block align</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bits per sample</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display aspect ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fields per frame</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical refresh rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Streams</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Priority</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Planes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compression</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index chunk (idx1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RIFF segments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>has index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>must use index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trusts chunk types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>capture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archival location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Artist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commissioned by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cropped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dots per inch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Genre</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette colours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Technician</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>palette changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown (its place was not read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The main header counts %1 frames (the first RIFF only); the OpenDML header counts %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file says it has an index, but has neither idx1 nor a super index.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The chain of %1 RIFF chunks ends at byte %2, the file at byte %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream %1: video properties %2x%3, bitmap header %4x%5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file has %1 bytes, but its RIFF chunk says %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1 has no format chunk: the report shows it as a 0x0 video stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1: the stream header names codec &apos;%2&apos; but the bitmap header &apos;%3&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1: the stream header&apos;s handler &apos;%2&apos; is %3, but the bitmap header&apos;s compression &apos;%4&apos;, which players decode, is %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1 is %2x%3, but the report shows the main header&apos;s %4x%5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1 runs %2 s, but the main header&apos;s frame count and frame time make %3 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1: PCM block align is %2, but %3 channels of %4 bits make %5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream %1: PCM average bytes per second is %2, but %3 samples per second make %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (original catalogue)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (extended catalogue)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (in no catalogue)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bitmap header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wave format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Longest stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> bit/s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Facts incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stream %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no format chunk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exact running time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Variable bit rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Super index entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OpenDML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INFO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Findings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Header Details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kelvara::app::InspectorApp</name>
    <message>
        <source>Kelvara has no help file of its own.

Choose &quot;Open AVI File&quot; and pick an AVI file: the report shows its streams, read from the file&apos;s headers alone. The file is never changed.

For more, see the manual page: man kelvara</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kelvara::app::MainDialog</name>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be read.

</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Of the %1 files dropped, the first %2 are shown, each in a window of its own.

kelvara-report reports any number of files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please choose the AVI file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AVI Files Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Header Details…	Alt+Return</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kelvara::app::PlaybackSection</name>
    <message>
        <source>unavailable: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>does not know the format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GStreamer caps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GStreamer decoder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 (plugin %3, rank %4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none installed; needs </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>packages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none that Debian&apos;s package lists name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (codec %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no decoder for codec %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>looking…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>looking again…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playback on this system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Install Decoder…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
