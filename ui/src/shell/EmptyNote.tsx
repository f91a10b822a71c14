import styled from 'styled-components';

// A sentence in place of content that is not there, in the colour of the text around it.
const Note = styled.p`
  padding: 24px 16px;
  text-align: center;
  font-size: 15px;
  line-height: 1.4;
  opacity: 0.85;
`;

/** Tells the person why a page or list shows nothing; read out by screen readers as it comes. */
export function EmptyNote({ text, role }: { text: string; role: string }) {
  return (
    <Note role="status" data-empty={role}>
      {text}
    </Note>
  );
}
