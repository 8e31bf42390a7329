<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Decoders</name>
    <message>
        <source>The decoders were installed.</source>
        <translation>Die Decoder wurden installiert.</translation>
    </message>
    <message>
        <source>No package that provides the missing decoders was found.</source>
        <translation>Es wurde kein Paket gefunden, das die fehlenden Decoder bereitstellt.</translation>
    </message>
    <message>
        <source>The installation failed.</source>
        <translation>Die Installation ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Some of the missing decoders were installed, not all.</source>
        <translation>Einige der fehlenden Decoder wurden installiert, nicht alle.</translation>
    </message>
    <message>
        <source>The installation was cancelled.</source>
        <translation>Die Installation wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The codec installer stopped unexpectedly.</source>
        <translation>Das Codec-Installationsprogramm wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>The codec installer gave an answer that could not be understood.</source>
        <translation>Das Codec-Installationsprogramm gab eine unverständliche Antwort.</translation>
    </message>
    <message>
        <source>The codec installer is running.</source>
        <translation>Das Codec-Installationsprogramm läuft.</translation>
    </message>
    <message>
        <source>The codec installer could not be started.</source>
        <translation>Das Codec-Installationsprogramm konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>This system has no codec installer.</source>
        <translation>Dieses System hat kein Codec-Installationsprogramm.</translation>
    </message>
    <message>
        <source>Another installation is still running; try again when it has finished.</source>
        <translation>Eine andere Installation läuft noch; versuchen Sie es erneut, wenn sie beendet ist.</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Open AVI Files</source>
        <translation>AVI-Dateien öffnen</translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation>AVI-Dateien (*.avi)</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>General:</source>
        <translation>Allgemein:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Streams:</source>
        <translation>Streams:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Stream %1:</source>
        <translation>Stream %1:</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Frame Size:</source>
        <translation>Bildgröße:</translation>
    </message>
    <message>
        <source>Fps:</source>
        <translation>Bilder/s:</translation>
    </message>
    <message>
        <source>Sampling Rate:</source>
        <translation>Abtastrate:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Kompression:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Hersteller:</translation>
    </message>
    <message>
        <source>Can&apos;t open the AVI file!</source>
        <translation>Die AVI-Datei kann nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>The file isn&apos;t the AVI file!</source>
        <translation>Die Datei ist keine AVI-Datei!</translation>
    </message>
    <message>
        <source>The file is corrupted!</source>
        <translation>Die Datei ist beschädigt!</translation>
    </message>
    <message>
        <source>The file can&apos;t be read!</source>
        <translation>Die Datei kann nicht gelesen werden!</translation>
    </message>
    <message>
        <source>a read failed; nothing after it was read</source>
        <translation>ein Lesevorgang schlug fehl; alles danach blieb ungelesen</translation>
    </message>
    <message>
        <source>reading stopped at the budget of 16 KiB a file</source>
        <translation>das Lesen endete an der Grenze von 16 KiB je Datei</translation>
    </message>
    <message>
        <source>the file ends before a chunk that its headers place there</source>
        <translation>die Datei endet vor einem Chunk, den ihre Header dort verorten</translation>
    </message>
</context>
<context>
    <name>Resources</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Open AVI File</source>
        <translation>AVI-Datei öffnen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Kelvara</source>
        <translation>Über Kelvara</translation>
    </message>
    <message>
        <source>&amp;About Kelvara</source>
        <translation>Ü&amp;ber Kelvara</translation>
    </message>
</context>
<context>
    <name>kelvara::app::AboutDialog</name>
    <message>
        <source>Version %1, Kelvara team</source>
        <translation>Version %1, Kelvara-Team</translation>
    </message>
    <message>
        <source>Copyright © 2026 the authors</source>
        <translation>Copyright © 2026 die Autoren</translation>
    </message>
    <message>
        <source>Kelvara logo</source>
        <translation>Kelvara-Logo</translation>
    </message>
</context>
<context>
    <name>kelvara::app::FolderModel</name>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Stream</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Frame size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>Bilder/s</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Abtastrate</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Befunde</translation>
    </message>
    <message>
        <source>Playable</source>
        <translation>Abspielbar</translation>
    </message>
    <message>
        <source>video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>%1 kb/s</source>
        <translation>%1 kb/s</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>wird gesucht …</translation>
    </message>
</context>
<context>
    <name>kelvara::app::FolderWindow</name>
    <message>
        <source>Kelvara</source>
        <translation>Kelvara</translation>
    </message>
    <message>
        <source>Search file names, formats, compressions, companies and findings</source>
        <translation>Dateinamen, Formate, Kompressionen, Hersteller und Befunde durchsuchen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Streams</source>
        <translation>Streams</translation>
    </message>
    <message>
        <source>Scan status</source>
        <translation>Stand der Durchsuchung</translation>
    </message>
    <message>
        <source>Files scanned</source>
        <translation>Durchsuchte Dateien</translation>
    </message>
    <message>
        <source>%v of %m files</source>
        <translation>%v von %m Dateien</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel the scan</source>
        <translation>Durchsuchung abbrechen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Open &amp;Folder…</source>
        <translation>&amp;Ordner öffnen…</translation>
    </message>
    <message>
        <source>&amp;Export CSV…</source>
        <translation>Als CSV &amp;exportieren…</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Open File	Return</source>
        <translation>Datei ö&amp;ffnen	Eingabe</translation>
    </message>
    <message>
        <source>&amp;Header Details…	Alt+Return</source>
        <translation>&amp;Header-Details…	Alt+Eingabe</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Spalten</translation>
    </message>
    <message>
        <source>Drop a folder or AVI files here, or choose File → Open Folder…</source>
        <translation>Ziehen Sie einen Ordner oder AVI-Dateien hierher, oder wählen Sie Datei → Ordner öffnen…</translation>
    </message>
    <message>
        <source>Scanning: %1 of %2 files</source>
        <translation>Durchsuche: %1 von %2 Dateien</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 files, %3 rows</source>
        <translation>Abgebrochen nach %1 von %2 Dateien, %3 Zeilen</translation>
    </message>
    <message>
        <source>No AVI file found</source>
        <translation>Keine AVI-Datei gefunden</translation>
    </message>
    <message>
        <source>%1 files, %2 rows</source>
        <translation>%1 Dateien, %2 Zeilen</translation>
    </message>
    <message>
        <source>%1 rows match the search</source>
        <translation>%1 Zeilen passen zur Suche</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Als CSV exportieren</translation>
    </message>
    <message>
        <source>The CSV could not be written to %1:
%2</source>
        <translation>Die CSV-Datei konnte nicht nach %1 geschrieben werden:
%2</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Nach %1 exportiert</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>No Header Details: %1</source>
        <translation>Keine Header-Details: %1</translation>
    </message>
    <message>
        <source>Status bar</source>
        <translation>Statusleiste</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Menüleiste</translation>
    </message>
</context>
<context>
    <name>kelvara::app::HeaderDetailsDialog</name>
    <message>
        <source>Microseconds per frame</source>
        <translation>Mikrosekunden je Bild</translation>
    </message>
    <message>
        <source>Maximum bytes per second</source>
        <translation>Maximale Datenrate (Bytes/s)</translation>
    </message>
    <message>
        <source>Total frames</source>
        <translation>Bilder insgesamt</translation>
    </message>
    <message>
        <source>Initial frames</source>
        <translation>Anfangsbilder</translation>
    </message>
    <message>
        <source>Suggested buffer size</source>
        <translation>Empfohlene Puffergröße</translation>
    </message>
    <message>
        <source>Sample size</source>
        <translation>Sample-Größe</translation>
    </message>
    <message>
        <source>Bits per pixel</source>
        <translation>Bits je Pixel</translation>
    </message>
    <message>
        <source>Image size</source>
        <translation>Bilddatengröße</translation>
    </message>
    <message>
        <source>Format tag</source>
        <translation>Format-Tag</translation>
    </message>
    <message>
        <source>Samples per second</source>
        <translation>Samples je Sekunde</translation>
    </message>
    <message>
        <source>Average bytes per second</source>
        <translation>Mittlere Datenrate (Bytes/s)</translation>
    </message>
    <message>
        <source>Block align</source>
        <translation>Blockausrichtung</translation>
    </message>
    <message>
        <source>Bits per sample</source>
        <translation>Bits je Sample</translation>
    </message>
    <message>
        <source>Display aspect ratio</source>
        <translation>Anzeige-Seitenverhältnis</translation>
    </message>
    <message>
        <source>Fields per frame</source>
        <translation>Halbbilder je Bild</translation>
    </message>
    <message>
        <source>Frame width</source>
        <translation>Bildbreite</translation>
    </message>
    <message>
        <source>Frame height</source>
        <translation>Bildhöhe</translation>
    </message>
    <message>
        <source>Vertical refresh rate</source>
        <translation>Vertikale Bildwiederholrate</translation>
    </message>
    <message>
        <source>Video standard</source>
        <translation>Videonorm</translation>
    </message>
    <message>
        <source>Streams</source>
        <translation>Streams</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Flags</translation>
    </message>
    <message>
        <source>Handler</source>
        <translation>Handler</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorität</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Skala</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Planes</source>
        <translation>Ebenen</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Index chunk (idx1)</source>
        <translation>Index-Chunk (idx1)</translation>
    </message>
    <message>
        <source>Index entries</source>
        <translation>Indexeinträge</translation>
    </message>
    <message>
        <source>Super index</source>
        <translation>Super-Index</translation>
    </message>
    <message>
        <source>RIFF segments</source>
        <translation>RIFF-Segmente</translation>
    </message>
    <message>
        <source>has index</source>
        <translation>hat Index</translation>
    </message>
    <message>
        <source>must use index</source>
        <translation>Index erforderlich</translation>
    </message>
    <message>
        <source>trusts chunk types</source>
        <translation>vertraut Chunk-Typen</translation>
    </message>
    <message>
        <source>capture file</source>
        <translation>Aufnahmedatei</translation>
    </message>
    <message>
        <source>Archival location</source>
        <translation>Archivort</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Künstler</translation>
    </message>
    <message>
        <source>Commissioned by</source>
        <translation>Auftraggeber</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
    <message>
        <source>Cropped</source>
        <translation>Beschnitten</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Abmessungen</translation>
    </message>
    <message>
        <source>Dots per inch</source>
        <translation>Punkte je Zoll</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Bearbeiter</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Schlüsselwörter</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Palette colours</source>
        <translation>Palettenfarben</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>Schärfe</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Source form</source>
        <translation>Quellform</translation>
    </message>
    <message>
        <source>Technician</source>
        <translation>Techniker</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>palette changes</source>
        <translation>Palettenwechsel</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>unknown (its place was not read)</source>
        <translation>unbekannt (seine Stelle wurde nicht gelesen)</translation>
    </message>
    <message>
        <source>The main header counts %1 frames (the first RIFF only); the OpenDML header counts %2.</source>
        <translation>Der Hauptheader zählt %1 Bilder (nur das erste RIFF); der OpenDML-Header zählt %2.</translation>
    </message>
    <message>
        <source>The file says it has an index, but has neither idx1 nor a super index.</source>
        <translation>Die Datei gibt an, einen Index zu haben, hat aber weder idx1 noch einen Super-Index.</translation>
    </message>
    <message>
        <source>The chain of %1 RIFF chunks ends at byte %2, the file at byte %3.</source>
        <translation>Die Kette von %1 RIFF-Chunks endet bei Byte %2, die Datei bei Byte %3.</translation>
    </message>
    <message>
        <source>Stream %1: video properties %2x%3, bitmap header %4x%5.</source>
        <translation>Stream %1: Videoeigenschaften %2x%3, Bitmap-Header %4x%5.</translation>
    </message>
    <message>
        <source>the file has %1 bytes, but its RIFF chunk says %2</source>
        <translation>die Datei hat %1 Bytes, ihr RIFF-Chunk nennt aber %2</translation>
    </message>
    <message>
        <source>stream %1 has no format chunk: the report shows it as a 0x0 video stream</source>
        <translation>Stream %1 hat keinen Format-Chunk: Der Bericht zeigt ihn als 0x0-Videostream</translation>
    </message>
    <message>
        <source>stream %1: the stream header names codec &apos;%2&apos; but the bitmap header &apos;%3&apos;</source>
        <translation>Stream %1: Der Stream-Header nennt den Codec „%2“, der Bitmap-Header aber „%3“</translation>
    </message>
    <message>
        <source>stream %1: the stream header&apos;s handler &apos;%2&apos; is %3, but the bitmap header&apos;s compression &apos;%4&apos;, which players decode, is %5</source>
        <translation>Stream %1: Der Handler „%2“ des Stream-Headers ist %3, die Kompression „%4“ des Bitmap-Headers, nach der Player dekodieren, aber %5</translation>
    </message>
    <message>
        <source>stream %1 is %2x%3, but the report shows the main header&apos;s %4x%5</source>
        <translation>Stream %1 ist %2x%3, der Bericht zeigt aber die %4x%5 des Hauptheaders</translation>
    </message>
    <message>
        <source>stream %1 runs %2 s, but the main header&apos;s frame count and frame time make %3 s</source>
        <translation>Stream %1 läuft %2 s, Bildanzahl und Bilddauer des Hauptheaders ergeben aber %3 s</translation>
    </message>
    <message>
        <source>stream %1: PCM block align is %2, but %3 channels of %4 bits make %5</source>
        <translation>Stream %1: Die PCM-Blockausrichtung ist %2, %3 Kanäle zu %4 Bit ergeben aber %5</translation>
    </message>
    <message>
        <source>stream %1: PCM average bytes per second is %2, but %3 samples per second make %4</source>
        <translation>Stream %1: Die mittlere PCM-Datenrate beträgt %2 Bytes/s, %3 Samples je Sekunde ergeben aber %4</translation>
    </message>
    <message>
        <source> (original catalogue)</source>
        <translation> (ursprünglicher Katalog)</translation>
    </message>
    <message>
        <source> (extended catalogue)</source>
        <translation> (erweiterter Katalog)</translation>
    </message>
    <message>
        <source> (in no catalogue)</source>
        <translation> (in keinem Katalog)</translation>
    </message>
    <message>
        <source>Header details</source>
        <translation>Header-Details</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Main header</source>
        <translation>Hauptheader</translation>
    </message>
    <message>
        <source>Stream header</source>
        <translation>Stream-Header</translation>
    </message>
    <message>
        <source>Bitmap header</source>
        <translation>Bitmap-Header</translation>
    </message>
    <message>
        <source>Wave format</source>
        <translation>Wave-Format</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> Bytes</translation>
    </message>
    <message>
        <source>Longest stream</source>
        <translation>Längster Stream</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source> bit/s</source>
        <translation> bit/s</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Facts incomplete</source>
        <translation>Angaben unvollständig</translation>
    </message>
    <message>
        <source>Stream %1 (%2)</source>
        <translation>Stream %1 (%2)</translation>
    </message>
    <message>
        <source>video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>no format chunk</source>
        <translation>kein Format-Chunk</translation>
    </message>
    <message>
        <source>Exact running time</source>
        <translation>Genaue Laufzeit</translation>
    </message>
    <message>
        <source>Variable bit rate</source>
        <translation>Variable Bitrate</translation>
    </message>
    <message>
        <source>Super index entries</source>
        <translation>Super-Index-Einträge</translation>
    </message>
    <message>
        <source>Video properties</source>
        <translation>Videoeigenschaften</translation>
    </message>
    <message>
        <source>OpenDML</source>
        <translation>OpenDML</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Befunde</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Header Details</source>
        <translation>Header-Details</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>unbekannt (%1)</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>nicht angegeben</translation>
    </message>
    <message>
        <source>Dialog buttons</source>
        <translation>Dialogschaltflächen</translation>
    </message>
    <message>
        <source>Decoder installation</source>
        <translation>Decoder-Installation</translation>
    </message>
</context>
<context>
    <name>kelvara::app::InspectorApp</name>
    <message>
        <source>Kelvara has no help file of its own.

Choose &quot;Open AVI File&quot; and pick an AVI file: the report shows its streams, read from the file&apos;s headers alone. The file is never changed.

For more, see the manual page: man kelvara</source>
        <translation>Kelvara hat keine eigene Hilfedatei.

Wählen Sie „AVI-Datei öffnen“ und dann eine AVI-Datei: Der Bericht zeigt ihre Streams, allein aus den Headern der Datei gelesen. Die Datei wird nie verändert.

Mehr steht in der Handbuchseite: man kelvara</translation>
    </message>
</context>
<context>
    <name>kelvara::app::MainDialog</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>&amp;Schließen	Alt+F4</translation>
    </message>
    <message>
        <source>The file could not be read.

</source>
        <translation>Die Datei konnte nicht gelesen werden.

</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Nicht genug Arbeitsspeicher.</translation>
    </message>
    <message>
        <source>Please choose the AVI file</source>
        <translation>Bitte wählen Sie die AVI-Datei</translation>
    </message>
    <message>
        <source>AVI Files Info</source>
        <translation>AVI-Dateiinfo</translation>
    </message>
    <message>
        <source>&amp;Header Details…	Alt+Return</source>
        <translation>&amp;Header-Details…	Alt+Eingabe</translation>
    </message>
    <message>
        <source>cannot open &apos;%1&apos;</source>
        <translation>„%1“ kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>read error in &apos;%1&apos;</source>
        <translation>Lesefehler in „%1“</translation>
    </message>
    <message>
        <source>seek outside &apos;%1&apos;</source>
        <translation>Positionierung außerhalb von „%1“</translation>
    </message>
    <message>
        <source>cannot close &apos;%1&apos;</source>
        <translation>„%1“ kann nicht geschlossen werden</translation>
    </message>
    <message>
        <source>file error in &apos;%1&apos;</source>
        <translation>Dateifehler in „%1“</translation>
    </message>
    <message>
        <source>a size in the file points before its start</source>
        <translation>eine Größe in der Datei zeigt vor ihren Anfang</translation>
    </message>
    <message>
        <source>Open &amp;Folder…	Ctrl+Shift+O</source>
        <translation>&amp;Ordner öffnen…	Strg+Umschalt+O</translation>
    </message>
</context>
<context>
    <name>kelvara::app::PlaybackSection</name>
    <message>
        <source>unavailable: </source>
        <translation>nicht verfügbar: </translation>
    </message>
    <message>
        <source>does not know the format</source>
        <translation>kennt das Format nicht</translation>
    </message>
    <message>
        <source>GStreamer caps</source>
        <translation>GStreamer-Caps</translation>
    </message>
    <message>
        <source>GStreamer decoder</source>
        <translation>GStreamer-Decoder</translation>
    </message>
    <message>
        <source>%1: %2 (plugin %3, rank %4)</source>
        <translation>%1: %2 (Plugin %3, Rang %4)</translation>
    </message>
    <message>
        <source>none installed; needs </source>
        <translation>keiner installiert; benötigt </translation>
    </message>
    <message>
        <source>packages</source>
        <translation>Pakete</translation>
    </message>
    <message>
        <source>none that Debian&apos;s package lists name</source>
        <translation>keine, die Debians Paketlisten nennen</translation>
    </message>
    <message>
        <source>%1 (codec %2)</source>
        <translation>%1 (Codec %2)</translation>
    </message>
    <message>
        <source>no decoder for codec %1</source>
        <translation>kein Decoder für Codec %1</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>wird gesucht …</translation>
    </message>
    <message>
        <source>looking again…</source>
        <translation>wird erneut gesucht …</translation>
    </message>
    <message>
        <source>Playback on this system</source>
        <translation>Wiedergabe auf diesem System</translation>
    </message>
    <message>
        <source>&amp;Install Decoder…</source>
        <translation>Decoder &amp;installieren…</translation>
    </message>
    <message>
        <source>Plays here without a decoder (uncompressed)</source>
        <translation>Lässt sich hier ohne Decoder abspielen (unkomprimiert)</translation>
    </message>
    <message>
        <source>GStreamer (%1)</source>
        <translation>GStreamer (%1)</translation>
    </message>
    <message>
        <source>FFmpeg (%1)</source>
        <translation>FFmpeg (%1)</translation>
    </message>
    <message>
        <source>Plays here with %1 and %2</source>
        <translation>Lässt sich hier mit %1 und %2 abspielen</translation>
    </message>
    <message>
        <source>Plays here with %1</source>
        <translation>Lässt sich hier mit %1 abspielen</translation>
    </message>
    <message>
        <source>Cannot tell: %1</source>
        <translation>Nicht feststellbar: %1</translation>
    </message>
    <message>
        <source>GStreamer: %1; FFmpeg: %2</source>
        <translation>GStreamer: %1; FFmpeg: %2</translation>
    </message>
    <message>
        <source>Needs a decoder: install %1</source>
        <translation>Benötigt einen Decoder: %1 installieren</translation>
    </message>
    <message>
        <source> or </source>
        <translation> oder </translation>
    </message>
    <message>
        <source>Needs a decoder: neither GStreamer nor FFmpeg knows the format</source>
        <translation>Benötigt einen Decoder: Weder GStreamer noch FFmpeg kennt das Format</translation>
    </message>
    <message>
        <source>Needs a decoder: none is installed, and no Debian package is known to have one</source>
        <translation>Benötigt einen Decoder: Keiner ist installiert, und kein bekanntes Debian-Paket enthält einen</translation>
    </message>
</context>
<context>
    <name>kelvara::app::ViewSettings</name>
    <message>
        <source>&amp;High-Contrast Colours</source>
        <translation>&amp;Kontrastreiche Farben</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
</context>
</TS>
