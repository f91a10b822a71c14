/** The loading spinner; its look is in the global style. */
export function Spinner() {
  return (
    <div className="spinner__container">
      <div className="spinner" />
    </div>
  );
}
