<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Decoders</name>
    <message>
        <source>The decoders were installed.</source>
        <translation>Les décodeurs ont été installés.</translation>
    </message>
    <message>
        <source>No package that provides the missing decoders was found.</source>
        <translation>Aucun paquet fournissant les décodeurs manquants n’a été trouvé.</translation>
    </message>
    <message>
        <source>The installation failed.</source>
        <translation>L’installation a échoué.</translation>
    </message>
    <message>
        <source>Some of the missing decoders were installed, not all.</source>
        <translation>Certains des décodeurs manquants ont été installés, pas tous.</translation>
    </message>
    <message>
        <source>The installation was cancelled.</source>
        <translation>L’installation a été annulée.</translation>
    </message>
    <message>
        <source>The codec installer stopped unexpectedly.</source>
        <translation>L’installateur de codecs s’est arrêté de façon inattendue.</translation>
    </message>
    <message>
        <source>The codec installer gave an answer that could not be understood.</source>
        <translation>L’installateur de codecs a donné une réponse incompréhensible.</translation>
    </message>
    <message>
        <source>The codec installer is running.</source>
        <translation>L’installateur de codecs est en cours d’exécution.</translation>
    </message>
    <message>
        <source>The codec installer could not be started.</source>
        <translation>L’installateur de codecs n’a pas pu être lancé.</translation>
    </message>
    <message>
        <source>This system has no codec installer.</source>
        <translation>Ce système n’a pas d’installateur de codecs.</translation>
    </message>
    <message>
        <source>Another installation is still running; try again when it has finished.</source>
        <translation>Une autre installation est en cours&#x202f;; réessayez quand elle sera terminée.</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>Open AVI Files</source>
        <translation>Ouvrir des fichiers AVI</translation>
    </message>
    <message>
        <source>AVI files (*.avi)</source>
        <translation>Fichiers AVI (*.avi)</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>General:</source>
        <translation>Général&#xa0;:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type&#xa0;:</translation>
    </message>
    <message>
        <source>Streams:</source>
        <translation>Flux&#xa0;:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>Stream %1:</source>
        <translation>Flux %1&#xa0;:</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Frame Size:</source>
        <translation>Dimensions&#xa0;:</translation>
    </message>
    <message>
        <source>Fps:</source>
        <translation>Images/s&#xa0;:</translation>
    </message>
    <message>
        <source>Sampling Rate:</source>
        <translation>Échantillonnage&#xa0;:</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Canaux&#xa0;:</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compression&#xa0;:</translation>
    </message>
    <message>
        <source>Company:</source>
        <translation>Éditeur&#xa0;:</translation>
    </message>
    <message>
        <source>Can&apos;t open the AVI file!</source>
        <translation>Impossible d’ouvrir le fichier AVI&#x202f;!</translation>
    </message>
    <message>
        <source>The file isn&apos;t the AVI file!</source>
        <translation>Ce fichier n’est pas un fichier AVI&#x202f;!</translation>
    </message>
    <message>
        <source>The file is corrupted!</source>
        <translation>Le fichier est endommagé&#x202f;!</translation>
    </message>
    <message>
        <source>The file can&apos;t be read!</source>
        <translation>Le fichier ne peut pas être lu&#x202f;!</translation>
    </message>
    <message>
        <source>a read failed; nothing after it was read</source>
        <translation>une lecture a échoué&#x202f;; rien n’a été lu au-delà</translation>
    </message>
    <message>
        <source>reading stopped at the budget of 16 KiB a file</source>
        <translation>la lecture s’est arrêtée à la limite de 16 Kio par fichier</translation>
    </message>
    <message>
        <source>the file ends before a chunk that its headers place there</source>
        <translation>le fichier se termine avant un bloc que ses en-têtes y placent</translation>
    </message>
</context>
<context>
    <name>Resources</name>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Open AVI File</source>
        <translation>Ouvrir un AVI</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>About Kelvara</source>
        <translation>À propos de Kelvara</translation>
    </message>
    <message>
        <source>&amp;About Kelvara</source>
        <translation>À &amp;propos de Kelvara</translation>
    </message>
</context>
<context>
    <name>kelvara::app::AboutDialog</name>
    <message>
        <source>Version %1, Kelvara team</source>
        <translation>Version %1, équipe Kelvara</translation>
    </message>
    <message>
        <source>Copyright © 2026 the authors</source>
        <translation>Copyright © 2026 les auteurs</translation>
    </message>
    <message>
        <source>Kelvara logo</source>
        <translation>Logo de Kelvara</translation>
    </message>
</context>
<context>
    <name>kelvara::app::FolderModel</name>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Stream</source>
        <translation>Flux</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Société</translation>
    </message>
    <message>
        <source>Frame size</source>
        <translation>Taille d’image</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>Images/s</translation>
    </message>
    <message>
        <source>Sampling rate</source>
        <translation>Fréquence d’échantillonnage</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Canaux</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Constats</translation>
    </message>
    <message>
        <source>Playable</source>
        <translation>Lisible</translation>
    </message>
    <message>
        <source>video</source>
        <translation>vidéo</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1&#xa0;Hz</translation>
    </message>
    <message>
        <source>%1 kb/s</source>
        <translation>%1&#xa0;kb/s</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>recherche…</translation>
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
        <translation>Rechercher dans les noms de fichiers, formats, compressions, sociétés et constats</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Recherche</translation>
    </message>
    <message>
        <source>Streams</source>
        <translation>Flux</translation>
    </message>
    <message>
        <source>Scan status</source>
        <translation>État de l’analyse</translation>
    </message>
    <message>
        <source>Files scanned</source>
        <translation>Fichiers analysés</translation>
    </message>
    <message>
        <source>%v of %m files</source>
        <translation>%v fichiers sur %m</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Cancel the scan</source>
        <translation>Annuler l’analyse</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Open &amp;Folder…</source>
        <translation>Ouvrir un &amp;dossier…</translation>
    </message>
    <message>
        <source>&amp;Export CSV…</source>
        <translation>&amp;Exporter en CSV…</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>É&amp;dition</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Tout sélectionner</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>&amp;Open File	Return</source>
        <translation>&amp;Ouvrir le fichier	Entrée</translation>
    </message>
    <message>
        <source>&amp;Header Details…	Alt+Return</source>
        <translation>&amp;Détails des en-têtes…	Alt+Entrée</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Columns</source>
        <translation>&amp;Colonnes</translation>
    </message>
    <message>
        <source>Drop a folder or AVI files here, or choose File → Open Folder…</source>
        <translation>Déposez ici un dossier ou des fichiers AVI, ou choisissez Fichier → Ouvrir un dossier…</translation>
    </message>
    <message>
        <source>Scanning: %1 of %2 files</source>
        <translation>Analyse&#xa0;: %1 fichiers sur %2</translation>
    </message>
    <message>
        <source>Cancelled after %1 of %2 files, %3 rows</source>
        <translation>Annulé après %1 fichiers sur %2, %3 lignes</translation>
    </message>
    <message>
        <source>No AVI file found</source>
        <translation>Aucun fichier AVI trouvé</translation>
    </message>
    <message>
        <source>%1 files, %2 rows</source>
        <translation>%1 fichiers, %2 lignes</translation>
    </message>
    <message>
        <source>%1 rows match the search</source>
        <translation>%1 lignes correspondent à la recherche</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>Exporter en CSV</translation>
    </message>
    <message>
        <source>The CSV could not be written to %1:
%2</source>
        <translation>Le fichier CSV n’a pas pu être écrit dans %1&#xa0;:
%2</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exporté dans %1</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Fichiers CSV (*.csv)</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ouvrir un dossier</translation>
    </message>
    <message>
        <source>No Header Details: %1</source>
        <translation>Pas de détails des en-têtes&#xa0;: %1</translation>
    </message>
    <message>
        <source>Status bar</source>
        <translation>Barre d’état</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>Barre de menus</translation>
    </message>
</context>
<context>
    <name>kelvara::app::HeaderDetailsDialog</name>
    <message>
        <source>Microseconds per frame</source>
        <translation>Microsecondes par image</translation>
    </message>
    <message>
        <source>Maximum bytes per second</source>
        <translation>Octets par seconde au maximum</translation>
    </message>
    <message>
        <source>Total frames</source>
        <translation>Nombre total d’images</translation>
    </message>
    <message>
        <source>Initial frames</source>
        <translation>Images initiales</translation>
    </message>
    <message>
        <source>Suggested buffer size</source>
        <translation>Taille de tampon suggérée</translation>
    </message>
    <message>
        <source>Sample size</source>
        <translation>Taille d’échantillon</translation>
    </message>
    <message>
        <source>Bits per pixel</source>
        <translation>Bits par pixel</translation>
    </message>
    <message>
        <source>Image size</source>
        <translation>Taille des données d’image</translation>
    </message>
    <message>
        <source>Format tag</source>
        <translation>Étiquette de format</translation>
    </message>
    <message>
        <source>Samples per second</source>
        <translation>Échantillons par seconde</translation>
    </message>
    <message>
        <source>Average bytes per second</source>
        <translation>Octets par seconde en moyenne</translation>
    </message>
    <message>
        <source>Block align</source>
        <translation>Alignement de bloc</translation>
    </message>
    <message>
        <source>Bits per sample</source>
        <translation>Bits par échantillon</translation>
    </message>
    <message>
        <source>Display aspect ratio</source>
        <translation>Rapport d’affichage</translation>
    </message>
    <message>
        <source>Fields per frame</source>
        <translation>Trames par image</translation>
    </message>
    <message>
        <source>Frame width</source>
        <translation>Largeur d’image</translation>
    </message>
    <message>
        <source>Frame height</source>
        <translation>Hauteur d’image</translation>
    </message>
    <message>
        <source>Vertical refresh rate</source>
        <translation>Fréquence de rafraîchissement verticale</translation>
    </message>
    <message>
        <source>Video standard</source>
        <translation>Norme vidéo</translation>
    </message>
    <message>
        <source>Streams</source>
        <translation>Flux</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Drapeaux</translation>
    </message>
    <message>
        <source>Handler</source>
        <translation>Gestionnaire</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Priority</source>
        <translation>Priorité</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Scale</source>
        <translation>Échelle</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>Taux</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Longueur</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualité</translation>
    </message>
    <message>
        <source>Planes</source>
        <translation>Plans</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Canaux</translation>
    </message>
    <message>
        <source>Index chunk (idx1)</source>
        <translation>Bloc d’index (idx1)</translation>
    </message>
    <message>
        <source>Index entries</source>
        <translation>Entrées d’index</translation>
    </message>
    <message>
        <source>Super index</source>
        <translation>Super-index</translation>
    </message>
    <message>
        <source>RIFF segments</source>
        <translation>Segments RIFF</translation>
    </message>
    <message>
        <source>has index</source>
        <translation>a un index</translation>
    </message>
    <message>
        <source>must use index</source>
        <translation>index obligatoire</translation>
    </message>
    <message>
        <source>trusts chunk types</source>
        <translation>se fie aux types de blocs</translation>
    </message>
    <message>
        <source>capture file</source>
        <translation>fichier de capture</translation>
    </message>
    <message>
        <source>Archival location</source>
        <translation>Lieu d’archivage</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artiste</translation>
    </message>
    <message>
        <source>Commissioned by</source>
        <translation>Commandé par</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Droits d’auteur</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Créé le</translation>
    </message>
    <message>
        <source>Cropped</source>
        <translation>Recadré</translation>
    </message>
    <message>
        <source>Dimensions</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>Dots per inch</source>
        <translation>Points par pouce</translation>
    </message>
    <message>
        <source>Engineer</source>
        <translation>Ingénieur</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Mots-clés</translation>
    </message>
    <message>
        <source>Lightness</source>
        <translation>Luminosité</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Palette colours</source>
        <translation>Couleurs de palette</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Logiciel</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Source form</source>
        <translation>Forme de la source</translation>
    </message>
    <message>
        <source>Technician</source>
        <translation>Technicien</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>désactivé</translation>
    </message>
    <message>
        <source>palette changes</source>
        <translation>changements de palette</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>no</source>
        <translation>non</translation>
    </message>
    <message>
        <source>unknown (its place was not read)</source>
        <translation>inconnu (son emplacement n’a pas été lu)</translation>
    </message>
    <message>
        <source>The main header counts %1 frames (the first RIFF only); the OpenDML header counts %2.</source>
        <translation>L’en-tête principal compte %1 images (le premier RIFF seulement)&#x202f;; l’en-tête OpenDML en compte %2.</translation>
    </message>
    <message>
        <source>The file says it has an index, but has neither idx1 nor a super index.</source>
        <translation>Le fichier indique avoir un index, mais n’a ni idx1 ni super-index.</translation>
    </message>
    <message>
        <source>The chain of %1 RIFF chunks ends at byte %2, the file at byte %3.</source>
        <translation>La chaîne de %1 blocs RIFF se termine à l’octet %2, le fichier à l’octet %3.</translation>
    </message>
    <message>
        <source>Stream %1: video properties %2x%3, bitmap header %4x%5.</source>
        <translation>Flux %1&#xa0;: propriétés vidéo %2x%3, en-tête bitmap %4x%5.</translation>
    </message>
    <message>
        <source>the file has %1 bytes, but its RIFF chunk says %2</source>
        <translation>le fichier a %1 octets, mais son bloc RIFF en indique %2</translation>
    </message>
    <message>
        <source>stream %1 has no format chunk: the report shows it as a 0x0 video stream</source>
        <translation>le flux %1 n’a pas de bloc de format&#xa0;: le rapport le montre comme un flux vidéo 0x0</translation>
    </message>
    <message>
        <source>stream %1: the stream header names codec &apos;%2&apos; but the bitmap header &apos;%3&apos;</source>
        <translation>flux %1&#xa0;: l’en-tête de flux nomme le codec «&#xa0;%2&#xa0;», mais l’en-tête bitmap «&#xa0;%3&#xa0;»</translation>
    </message>
    <message>
        <source>stream %1: the stream header&apos;s handler &apos;%2&apos; is %3, but the bitmap header&apos;s compression &apos;%4&apos;, which players decode, is %5</source>
        <translation>flux %1&#xa0;: le gestionnaire «&#xa0;%2&#xa0;» de l’en-tête de flux est %3, mais la compression «&#xa0;%4&#xa0;» de l’en-tête bitmap, que les lecteurs décodent, est %5</translation>
    </message>
    <message>
        <source>stream %1 is %2x%3, but the report shows the main header&apos;s %4x%5</source>
        <translation>le flux %1 fait %2x%3, mais le rapport montre les %4x%5 de l’en-tête principal</translation>
    </message>
    <message>
        <source>stream %1 runs %2 s, but the main header&apos;s frame count and frame time make %3 s</source>
        <translation>le flux %1 dure %2 s, mais le nombre et la durée des images de l’en-tête principal donnent %3 s</translation>
    </message>
    <message>
        <source>stream %1: PCM block align is %2, but %3 channels of %4 bits make %5</source>
        <translation>flux %1&#xa0;: l’alignement de bloc PCM est %2, mais %3 canaux de %4 bits donnent %5</translation>
    </message>
    <message>
        <source>stream %1: PCM average bytes per second is %2, but %3 samples per second make %4</source>
        <translation>flux %1&#xa0;: les octets par seconde PCM en moyenne valent %2, mais %3 échantillons par seconde donnent %4</translation>
    </message>
    <message>
        <source> (original catalogue)</source>
        <translation> (catalogue d’origine)</translation>
    </message>
    <message>
        <source> (extended catalogue)</source>
        <translation> (catalogue étendu)</translation>
    </message>
    <message>
        <source> (in no catalogue)</source>
        <translation> (dans aucun catalogue)</translation>
    </message>
    <message>
        <source>Header details</source>
        <translation>Détails des en-têtes</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Main header</source>
        <translation>En-tête principal</translation>
    </message>
    <message>
        <source>Stream header</source>
        <translation>En-tête de flux</translation>
    </message>
    <message>
        <source>Bitmap header</source>
        <translation>En-tête bitmap</translation>
    </message>
    <message>
        <source>Wave format</source>
        <translation>Format wave</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copier</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> octets</translation>
    </message>
    <message>
        <source>Longest stream</source>
        <translation>Flux le plus long</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Débit</translation>
    </message>
    <message>
        <source> bit/s</source>
        <translation> bit/s</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Facts incomplete</source>
        <translation>Informations incomplètes</translation>
    </message>
    <message>
        <source>Stream %1 (%2)</source>
        <translation>Flux %1 (%2)</translation>
    </message>
    <message>
        <source>video</source>
        <translation>vidéo</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>no format chunk</source>
        <translation>pas de bloc de format</translation>
    </message>
    <message>
        <source>Exact running time</source>
        <translation>Durée exacte</translation>
    </message>
    <message>
        <source>Variable bit rate</source>
        <translation>Débit variable</translation>
    </message>
    <message>
        <source>Super index entries</source>
        <translation>Entrées du super-index</translation>
    </message>
    <message>
        <source>Video properties</source>
        <translation>Propriétés vidéo</translation>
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
        <translation>Constats</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Header Details</source>
        <translation>Détails des en-têtes</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>inconnu (%1)</translation>
    </message>
    <message>
        <source>not given</source>
        <translation>non indiqué</translation>
    </message>
    <message>
        <source>Dialog buttons</source>
        <translation>Boutons de la boîte de dialogue</translation>
    </message>
    <message>
        <source>Decoder installation</source>
        <translation>Installation du décodeur</translation>
    </message>
</context>
<context>
    <name>kelvara::app::InspectorApp</name>
    <message>
        <source>Kelvara has no help file of its own.

Choose &quot;Open AVI File&quot; and pick an AVI file: the report shows its streams, read from the file&apos;s headers alone. The file is never changed.

For more, see the manual page: man kelvara</source>
        <translation>Kelvara n’a pas de fichier d’aide.

Choisissez «&#xa0;Ouvrir un AVI&#xa0;» puis un fichier AVI&#xa0;: le rapport montre ses flux, lus dans les seuls en-têtes du fichier. Le fichier n’est jamais modifié.

Pour en savoir plus, consultez la page de manuel&#xa0;: man kelvara</translation>
    </message>
</context>
<context>
    <name>kelvara::app::MainDialog</name>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>&amp;Fermer	Alt+F4</translation>
    </message>
    <message>
        <source>The file could not be read.

</source>
        <translation>Le fichier n’a pas pu être lu.

</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Mémoire insuffisante.</translation>
    </message>
    <message>
        <source>Please choose the AVI file</source>
        <translation>Veuillez choisir le fichier AVI</translation>
    </message>
    <message>
        <source>AVI Files Info</source>
        <translation>Infos fichiers AVI</translation>
    </message>
    <message>
        <source>&amp;Header Details…	Alt+Return</source>
        <translation>&amp;Détails des en-têtes…	Alt+Entrée</translation>
    </message>
    <message>
        <source>cannot open &apos;%1&apos;</source>
        <translation>impossible d’ouvrir «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>read error in &apos;%1&apos;</source>
        <translation>erreur de lecture dans «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>seek outside &apos;%1&apos;</source>
        <translation>positionnement hors de «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>cannot close &apos;%1&apos;</source>
        <translation>impossible de fermer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>file error in &apos;%1&apos;</source>
        <translation>erreur de fichier dans «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>a size in the file points before its start</source>
        <translation>une taille dans le fichier pointe avant son début</translation>
    </message>
    <message>
        <source>Open &amp;Folder…	Ctrl+Shift+O</source>
        <translation>Ouvrir un &amp;dossier…	Ctrl+Maj+O</translation>
    </message>
</context>
<context>
    <name>kelvara::app::PlaybackSection</name>
    <message>
        <source>unavailable: </source>
        <translation>indisponible&#xa0;: </translation>
    </message>
    <message>
        <source>does not know the format</source>
        <translation>ne connaît pas le format</translation>
    </message>
    <message>
        <source>GStreamer caps</source>
        <translation>Caps GStreamer</translation>
    </message>
    <message>
        <source>GStreamer decoder</source>
        <translation>Décodeur GStreamer</translation>
    </message>
    <message>
        <source>%1: %2 (plugin %3, rank %4)</source>
        <translation>%1&#xa0;: %2 (greffon %3, rang %4)</translation>
    </message>
    <message>
        <source>none installed; needs </source>
        <translation>aucun installé&#x202f;; il faut </translation>
    </message>
    <message>
        <source>packages</source>
        <translation>paquets</translation>
    </message>
    <message>
        <source>none that Debian&apos;s package lists name</source>
        <translation>aucun que nomment les listes de paquets de Debian</translation>
    </message>
    <message>
        <source>%1 (codec %2)</source>
        <translation>%1 (codec %2)</translation>
    </message>
    <message>
        <source>no decoder for codec %1</source>
        <translation>aucun décodeur pour le codec %1</translation>
    </message>
    <message>
        <source>looking…</source>
        <translation>recherche…</translation>
    </message>
    <message>
        <source>looking again…</source>
        <translation>nouvelle recherche…</translation>
    </message>
    <message>
        <source>Playback on this system</source>
        <translation>Lecture sur ce système</translation>
    </message>
    <message>
        <source>&amp;Install Decoder…</source>
        <translation>&amp;Installer un décodeur…</translation>
    </message>
    <message>
        <source>Plays here without a decoder (uncompressed)</source>
        <translation>Se lit ici sans décodeur (non compressé)</translation>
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
        <translation>Se lit ici avec %1 et %2</translation>
    </message>
    <message>
        <source>Plays here with %1</source>
        <translation>Se lit ici avec %1</translation>
    </message>
    <message>
        <source>Cannot tell: %1</source>
        <translation>Impossible à déterminer&#xa0;: %1</translation>
    </message>
    <message>
        <source>GStreamer: %1; FFmpeg: %2</source>
        <translation>GStreamer&#xa0;: %1&#x202f;; FFmpeg&#xa0;: %2</translation>
    </message>
    <message>
        <source>Needs a decoder: install %1</source>
        <translation>Décodeur nécessaire&#xa0;: installez %1</translation>
    </message>
    <message>
        <source> or </source>
        <translation> ou </translation>
    </message>
    <message>
        <source>Needs a decoder: neither GStreamer nor FFmpeg knows the format</source>
        <translation>Décodeur nécessaire&#xa0;: ni GStreamer ni FFmpeg ne connaît ce format</translation>
    </message>
    <message>
        <source>Needs a decoder: none is installed, and no Debian package is known to have one</source>
        <translation>Décodeur nécessaire&#xa0;: aucun n’est installé, et aucun paquet Debian connu n’en fournit</translation>
    </message>
</context>
<context>
    <name>kelvara::app::ViewSettings</name>
    <message>
        <source>&amp;High-Contrast Colours</source>
        <translation>Couleurs à &amp;contraste élevé</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
</context>
</TS>
