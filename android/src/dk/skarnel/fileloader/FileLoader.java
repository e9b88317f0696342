package dk.skarnel.fileloader;

import android.content.ActivityNotFoundException;
import android.content.Context;
import android.content.Intent;
import android.net.Uri;
import android.webkit.MimeTypeMap;

import androidx.core.content.FileProvider;

import java.io.File;
import java.util.Locale;

/**
 * The native side of the extension "dk.skarnel.fileloader": shows a stored document in a viewer
 * app. Viewers get a content URI from our FileProvider, never a file path, with read permission
 * for that one URI.
 */
public final class FileLoader {
    /** Must match the provider's android:authorities in AndroidManifest.xml. */
    private static final String AUTHORITY_SUFFIX = ".fileloader";

    private FileLoader() {}

    /**
     * The extension function "openActivity".
     *
     * @param fileUrl the stored file as a file URL (file:///...)
     * @param type    the file's extension without the leading dot ("pdf"); empty when it has none
     * @return null once a viewer has been started, else the reason why none was
     */
    public static String openActivity(Context context, String fileUrl, String type) {
        try {
            File file = new File(Uri.parse(fileUrl).getPath());
            Uri content = FileProvider.getUriForFile(context, context.getPackageName() + AUTHORITY_SUFFIX, file);
            String mime = MimeTypeMap.getSingleton().getMimeTypeFromExtension(type.toLowerCase(Locale.ROOT));
            Intent intent = new Intent(Intent.ACTION_VIEW);
            intent.setDataAndType(content, mime != null ? mime : "application/octet-stream");
            intent.addFlags(Intent.FLAG_GRANT_READ_URI_PERMISSION | Intent.FLAG_ACTIVITY_NEW_TASK);
            context.startActivity(intent);
            return null;
        } catch (ActivityNotFoundException e) {
            return "No app can show files of the type " + type;
        } catch (IllegalArgumentException e) {
            return "The file is outside the folder shared with viewers";
        }
    }
}
