// Placeholder until the page is built: the shell shows it under its page key.
export function SettingsPage() {
  return <section data-page-content="settings" />;
}
