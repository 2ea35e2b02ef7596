// A window to drag a link from, for the window tests: drag_source <uri> shows a window
// titled "Tarnwick drag source" at the screen's top left that gives the URI to whatever
// it is dropped on, and prints "DRAG ENDED" once a drag from it is over (the target has
// finished with the drop, or the drag was given up).

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

void GiveUri(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uri) {
  const gchar* uris[] = {static_cast<const std::string*>(uri)->c_str(), nullptr};
  gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
}

void Ended(GtkWidget*, GdkDragContext*, gpointer) {
  std::fputs("DRAG ENDED\n", stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !gtk_init_check(nullptr, nullptr)) return 2;
  const std::string uri = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tarnwick drag source");
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* source = gtk_event_box_new();
  gtk_widget_set_size_request(source, 120, 120);
  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, targets, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(source, "drag-data-get", G_CALLBACK(GiveUri), const_cast<std::string*>(&uri));
  g_signal_connect(source, "drag-end", G_CALLBACK(Ended), nullptr);
  gtk_container_add(GTK_CONTAINER(window), source);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
