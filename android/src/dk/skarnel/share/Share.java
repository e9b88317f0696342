package dk.skarnel.share;

import android.content.ActivityNotFoundException;
import android.content.Context;
import android.content.Intent;

/**
 * The native side of the extension "dk.skarnel.share": opens the system's share sheet for a text
 * (a page's launch link), so that the user can send it by any app that takes text.
 */
public final class Share {
    private Share() {}

    /**
     * The extension function "share".
     *
     * @param text    what is shared: the link
     * @param subject the subject, for apps that take one (e-mail)
     * @return null once the share sheet has opened, else the reason why it did not
     */
    public static String share(Context context, String text, String subject) {
        try {
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("text/plain");
            send.putExtra(Intent.EXTRA_TEXT, text);
            send.putExtra(Intent.EXTRA_SUBJECT, subject);
            Intent chooser = Intent.createChooser(send, subject);
            chooser.addFlags(Intent.FLAG_ACTIVITY_NEW_TASK);
            context.startActivity(chooser);
            return null;
        } catch (ActivityNotFoundException e) {
            return "No app can share a text";
        }
    }
}
